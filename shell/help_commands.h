// The Help menu: "&Index" (1112) opens the manual's contents, "&Tutorial" (1113) the tutorial
// and "&Using Help" (1111) the page on the help window itself, all in the help window.
#pragma once

#include <span>

#include "shell/commands.h"

std::span<const CommandHandlerEntry> helpCommands();
