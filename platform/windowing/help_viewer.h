// The help viewer: the program's manual, HTML pages in a folder installed with the program,
// shown in a help window of the program's own (a text browser on the Qt backend).
//
// Where the pages are: a "help" folder beside the program file (the build tree), else
// share/velmora/help above the program's bin folder (an installed program).
#pragma once

#include <string>

// The help folder for the program file `programFile` (its full path), with its trailing '/';
// the first of the two places that holds an index page, or the first place when neither does.
std::string findHelpFolder(const std::string& programFile);

// Shows the page (a file name inside the help folder, e.g. "index.html") in the help window.
void showHelpPage(const std::string& helpFolder, const std::string& page);
void closeHelp();
