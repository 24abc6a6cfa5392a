#pragma once

// What one push of a family of rows achieved, for the message that the screen's Sync button shows.
struct SyncReport {
    // Whether the push could run at all: the machine was online and a user was signed in.
    bool online = false;
    // Rows of the family still waiting to reach the server after the push.
    int pending = 0;

    bool complete() const { return online && pending == 0; }
};
