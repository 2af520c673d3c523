// Programs outside the system that the camera program starts.
#pragma once

// Starts "\Windows\repllog.exe" (no arguments, not waited for) unless a
// window of class "ReplLog" exists; a device without it simply fails the start.
void StartReplicationLog();
