/*
 * Holds the base address that farToHost adds and hostToFar subtracts.
 */
#include "model/far_pointer.h"

std::uint8_t* arenaBase = nullptr;
