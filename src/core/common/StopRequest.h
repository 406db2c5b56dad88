#pragma once

// A stop asked for from outside (SIGTERM from a service manager, SIGINT from
// a terminal). A run checks it between two messages, so the one in flight
// still goes out and is logged.
class StopRequest
{
public:
    // Catches SIGTERM and SIGINT from now on.
    static void install();
    static bool requested();
    static void request();
    static void clear();
};
