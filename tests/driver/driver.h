// SPDX-License-Identifier: MIT
// A randomized driver for the main window. From a seed it opens a session (a
// main window on a fresh store) and plays a long run of events through the
// paths the player and the event loop take: timer ticks, keys, clicks, menu
// choices and answers to the small windows. After every event it checks the
// window against its invariants and against a shadow model of the well, the
// counters and the high-score table that it keeps from what it has seen.
//
// A session is a value: its seed and its list of events replay it exactly,
// since the game's own timers are kept from firing and chance comes from a
// seeded source. A failing list can therefore be shrunk to a short one.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace driver {

enum class Kind : std::uint8_t {
    Tick1,      // a tick of Timer1, if it is active
    TickFlash,  // a tick of TimeFlash, if it is active
    TickEnd,    // a tick of timeEnd, if it is active
    Key,        // a key of the key list, nArg its index
    Start,      // a click on START/PAUSE
    NewGame,    // File > New Game
    Pause,      // File > Pause (nothing while the entry is disabled)
    Preview,    // Options > Tetrad Preview
    Flash,      // Options > Flash Away
    Level,      // Options > Starting Level..., answered later
    View,       // View > High Scores...
    CloseTable, // OK on the table window, if it is open
    Clear,      // Clear Scores on the table window, if it is open
    Answer,     // the answer to the small window that is open, nArg choosing it
    Paint,      // the event loop paints what the events since the last paint changed
};

struct Event {
    Kind kind = Kind::Tick1;
    std::uint8_t nArg = 0;
    bool operator==(const Event&) const = default;
};

// Events as short text: "s,t*14,k3,e*41,a2".
QString encode(const std::vector<Event>& aEvents);
std::optional<std::vector<Event>> decode(const QString& cText);

struct Figures {
    long nEvents = 0;               // events played, those skipped as impossible included
    long nFired = 0;                // events that reached the game
    long nStarted = 0;              // games begun
    long nEnded = 0;                // games whose end curtain ran to its last tick
    long nLines = 0;                // rows removed
    long nLocks = 0;                // pieces locked
    long nModals = 0;               // small modal windows answered
    long nFrames = 0;               // painted frames compared with the game's state
    long nFramesOld = 0;            // of them, frames of the earlier build
    long nFramesPlain = 0;          // of them, frames with the flash option off
    std::uint32_t nFrameLevels = 0; // the levels of the frames compared, bit n for level n
    long aClears[5] {};             // removals of 1, 2, 3 and 4 rows at once, by count
    long nSessions = 0;
    Figures& operator+=(const Figures& f);
};

struct Failure {
    QString cCheck;     // the invariant that failed, a short name
    QString cDetail;    // what was expected and what was found
    std::size_t nEvent; // index of the event after which it failed
};

class Session {
public:
    explicit Session(std::uint64_t nSeed);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Plays the given events, then closes the window.
    std::optional<Failure> replay(const std::vector<Event>& aEvents);
    // Draws and plays events until nEvents events have been played or nGames
    // games have ended, both counted over the session so far. The events are
    // kept in log(); run again to go on.
    std::optional<Failure> run(long nEvents, long nGames);
    // Closes the window and checks what it saved.
    void finish();
    // Whether run() keeps the events it draws (it does unless told): a very
    // long run may leave them out so that the list does not grow, and be run
    // again with them from the same seed when it fails.
    void keepLog(bool bKeep);
    // Whether run() lets the window paint between events, at random after one
    // or a few of them, and checks each frame against the game's state. A
    // list of events replayed is painted where it says so, either way.
    void checkFrames(bool bCheck);
    // Where a frame that differs from the game's state is saved, as pictures
    // of the screen and of the state; nowhere unless told.
    void savePicturesIn(const QString& cDir);
    std::optional<Failure> failure() const;

    const std::vector<Event>& log() const;
    const Figures& figures() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

// Shortens a failing list of events while it still fails the same check,
// trying at most nReplays replays.
std::vector<Event> shrink(std::uint64_t nSeed, std::vector<Event> aEvents, const QString& cCheck, int nReplays);

// Every name the driver types or sets in the name window.
QStringList answerNames();

// Whether the session of a seed plays the earlier build.
bool playsEarlierBuild(std::uint64_t nSeed);

// The seed of session nIndex of a run.
std::uint64_t sessionSeed(std::uint64_t nSeed, long nIndex);

// Resident memory of this process in KiB, from /proc/self/status; 0 where unknown.
long residentKiB();

} // namespace driver
