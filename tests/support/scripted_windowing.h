// For tests: a scripted windowing backend that fails the running test on any message box or file
// dialog it was not told to expect, and on expectations left over at its end.
//
//   ScriptedWindowing windowing;
//   windowing.expectBox("Loading will erase old song!", BoxIcon::Question, BoxButtons::OkCancel,
//                       BoxAnswer::Ok);
//   windowing.expectOpenDialog("/tmp/x/SONG.SNG");
//   ... code under test ...
//
// Construction resets the layer's shared state (resetWindowingState) and installs the backend;
// destruction checks that every expectation was used and puts the previous backend back.
#pragma once

#include "platform/windowing/scripted_backend.h"

class ScriptedWindowing : public ScriptedBackend {
 public:
  ScriptedWindowing();
  ~ScriptedWindowing() override;
  ScriptedWindowing(const ScriptedWindowing&) = delete;
  ScriptedWindowing& operator=(const ScriptedWindowing&) = delete;

 private:
  WindowingBackend* previous_;
};
