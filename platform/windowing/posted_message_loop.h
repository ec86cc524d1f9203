// The program loop's hook for the messages the engine posts (posted_messages.h).
#pragma once

#include <functional>

#include "platform/multimedia/posted_messages.h"

// Takes the waiting messages, oldest first, and hands each to `handler`. Stops after
// MAX_MESSAGES_PER_DRAIN so that a flood (or a handler that posts) cannot hold the loop; the rest
// wait for the next turn. Returns the number handled.
inline constexpr int MAX_MESSAGES_PER_DRAIN = 256;
int drainPostedMessages(const std::function<void(const PostedMessage&)>& handler);
