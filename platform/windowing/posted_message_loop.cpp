/*
 * Hands waiting messages to a handler, testing the cap before each take so none is taken and then
 * dropped.
 */
#include "platform/windowing/posted_message_loop.h"

int drainPostedMessages(const std::function<void(const PostedMessage&)>& handler) {
  int handled = 0;
  PostedMessage message{};
  while (handled < MAX_MESSAGES_PER_DRAIN && takePostedMessage(message)) {
    handler(message);
    ++handled;
  }
  return handled;
}
