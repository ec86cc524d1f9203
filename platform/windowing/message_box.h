// Modal message boxes, captioned with the program title "Velmora".
//
// Errors use the stop icon, warnings the exclamation icon, questions the question icon. The box
// is shown by the active windowing backend: Qt in the program, the console in vlmtool (text to
// stderr, questions answered from the command line or the safe default), the scripted backend in
// tests (answers queued by the test; an unexpected box fails the test).
#pragma once

#include <string_view>

enum class BoxIcon { None, Stop, Exclamation, Question, Information };
// The first button is the default, but for OkCancelDefaultCancel: OK and Cancel with Cancel the
// default, for a question whose OK loses the song.
enum class BoxButtons { Ok, OkCancel, OkCancelDefaultCancel, YesNo, YesNoCancel, RetryCancel };
enum class BoxAnswer { Ok, Cancel, Yes, No, Retry };

BoxAnswer messageBox(std::string_view text, BoxIcon icon, BoxButtons buttons);
