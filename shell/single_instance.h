// One running program per user: a lock file held for the program's lifetime.
#pragma once

// Takes the per-user lock; false when another running program holds it. The lock goes with the
// process, so a program that crashed leaves none behind.
bool acquireInstanceLock();
void releaseInstanceLock();
// The lock file (default: velmora.lock in $XDG_RUNTIME_DIR, else /tmp/velmora-UID.lock).
// Tests point it into a directory of their own.
void setInstanceLockPath(const char* path);
