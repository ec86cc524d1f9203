// Step input, the program's side: the engine's step collector (MIDI input) gathers a chord while
// its keys are held; the editor's tick enters each completed chord into the edited track at the
// step position, one step (editNoteLength) long or longer when Tab or the sustain pedal added
// steps while the keys were held, and moves the step position on.
#pragma once

#include <cstdint>

// Steps the chord being collected will last (1 at start and after every chord).
extern std::int16_t stepSteps;

// The "Step Input" button: starting empties the collection and zeroes the counters.
void startStepInput();
void stopStepInput();
// Tab, and a sustain pedal press: with keys held the chord lasts one step longer; without, a rest.
// Either way the step position moves on by one step.
void stepForward();
// The editor tick's first duty: a completed chord is entered, a pedal press steps. Returns true
// when notes were entered.
bool serviceStepInput();
void resetStepInput();
