/*
 * Keeps in memory what the sound, beep, volume, idle and process-start calls asked for, so that
 * tests can read it back. The Record functions and StoreVolume append to one process-wide store,
 * and the functions in handset::test return copies of it. Each access takes the store's single
 * mutex, so callers may be on different threads. The volume is more than a record: CurrentVolume
 * hands back the word that StoreVolume last kept, or full volume before that.
 */
#include "service_records.h"

#include <mutex>

namespace handset::user {

namespace {

struct Records {
    std::mutex lock;
    std::vector<handset::test::SoundRecord> sounds;
    std::vector<UINT> beeps;
    std::vector<DWORD> volumes;
    std::vector<handset::test::ProcessStart> starts;
    int idleResets = 0;
    DWORD volume = 0xFFFFFFFFu;  // both channels full
};

Records &TheRecords()
{
    // Allocated once and not deleted, so a thread still running while the process exits finds the
    // store and its mutex intact.
    static auto *records = new Records;
    return *records;
}

} // namespace

void RecordSound(const handset::test::SoundRecord &sound)
{
    auto &r = TheRecords();
    std::lock_guard lock(r.lock);
    r.sounds.push_back(sound);
}

void RecordBeep(UINT type)
{
    auto &r = TheRecords();
    std::lock_guard lock(r.lock);
    r.beeps.push_back(type);
}

void RecordProcessStart(const handset::test::ProcessStart &start)
{
    auto &r = TheRecords();
    std::lock_guard lock(r.lock);
    r.starts.push_back(start);
}

void RecordIdleReset()
{
    auto &r = TheRecords();
    std::lock_guard lock(r.lock);
    r.idleResets++;
}

void ClearRecords()
{
    auto &r = TheRecords();
    std::lock_guard lock(r.lock);
    r.sounds.clear();
    r.beeps.clear();
    r.volumes.clear();
    r.starts.clear();
    r.idleResets = 0;
    // The volume is live state, but it goes back to full here too, so a test does not inherit the
    // level set by the one before.
    r.volume = 0xFFFFFFFFu;
}

DWORD CurrentVolume()
{
    auto &r = TheRecords();
    std::lock_guard lock(r.lock);
    return r.volume;
}

void StoreVolume(DWORD volume)
{
    auto &r = TheRecords();
    std::lock_guard lock(r.lock);
    r.volume = volume;
    r.volumes.push_back(volume);
}

} // namespace handset::user

namespace handset::test {

std::vector<SoundRecord> PlayedSounds()
{
    auto &r = handset::user::TheRecords();
    std::lock_guard lock(r.lock);
    // The copy is made while the lock is held; the caller may then walk it while other threads go
    // on recording.
    return r.sounds;
}

std::vector<UINT> Beeps()
{
    auto &r = handset::user::TheRecords();
    std::lock_guard lock(r.lock);
    return r.beeps;
}

std::vector<DWORD> VolumeChanges()
{
    auto &r = handset::user::TheRecords();
    std::lock_guard lock(r.lock);
    return r.volumes;
}

std::vector<ProcessStart> ProcessStarts()
{
    auto &r = handset::user::TheRecords();
    std::lock_guard lock(r.lock);
    return r.starts;
}

int IdleTimerResets()
{
    auto &r = handset::user::TheRecords();
    std::lock_guard lock(r.lock);
    return r.idleResets;
}

void ClearServiceRecords() { handset::user::ClearRecords(); }

} // namespace handset::test
