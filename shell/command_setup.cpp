/*
 * Fills the command registry with the handler spans of the modules. The order decides clashes:
 * when two modules name the same command, the one registered first keeps it and the later entry is
 * left out.
 */
#include "shell/commands.h"
#include "shell/track_commands.h"
#include "shell/dialog_commands.h"
#include "shell/function_dialog_commands.h"
#include "shell/file_commands.h"
#include "shell/help_commands.h"
#include "shell/menu_commands.h"
#include "shell/track_editor_commands.h"

// One line per module: registerCommandHandlers(yourCommands()); see shell/commands.h.
void installCommandHandlers() {
  registerCommandHandlers(trackCommands());
  registerCommandHandlers(menuCommands());
  registerCommandHandlers(dialogCommands());
  registerCommandHandlers(functionDialogCommands());
  registerCommandHandlers(trackEditorCommands());
  registerCommandHandlers(fileCommands());
  registerCommandHandlers(helpCommands());
}
