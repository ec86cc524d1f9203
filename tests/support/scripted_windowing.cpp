/*
 * Turns what the scripted backend reports into failures of the running test and stays installed
 * for the object's lifetime.
 */
#include "tests/support/scripted_windowing.h"

#include <gtest/gtest.h>

ScriptedWindowing::ScriptedWindowing()
    : ScriptedBackend([](const std::string& description) { ADD_FAILURE() << "windowing: " << description; }) {
  resetWindowingState();
  previous_ = setWindowingBackend(this);
}

ScriptedWindowing::~ScriptedWindowing() {
  checkAllConsumed();
  setWindowingBackend(previous_);
}
