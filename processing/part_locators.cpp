/*
 * Holds the shared part range and restores its starting stretch.
 */
#include "processing/part_locators.h"

Tick partLeft = PART_LEFT_AT_START;
Tick partRight = PART_RIGHT_AT_START;

void resetPartLocators() {
  partLeft = PART_LEFT_AT_START;
  partRight = PART_RIGHT_AT_START;
}
