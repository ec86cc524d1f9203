// The Help menu: "&Index" (1112) opens the manual's contents, "&Tutorial" (1113) the tutorial
// and "&Using Help" (1111) the page on the help window itself, all in the help window.
#pragma once

bool isHelpCommand(int command);
// Runs one of them; false for any other command.
bool helpCommand(int command);
