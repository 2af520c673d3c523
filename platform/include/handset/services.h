// The device's services: power, memory, beeps, the wave-out volume, sounds
// from resources, the idle timer, and starting programs. Battery, free memory
// and the like come from the device's settings (handset set ...), so they can
// change while a program runs; the test-control interface records every use.
#pragma once

#include <cstddef>

#include "handset/types.h"

// ---- Power ----
#define AC_LINE_OFFLINE 0x00
#define AC_LINE_ONLINE 0x01
#define AC_LINE_UNKNOWN 0xFF
#define BATTERY_FLAG_HIGH 0x01
#define BATTERY_FLAG_LOW 0x02
#define BATTERY_FLAG_CRITICAL 0x04
#define BATTERY_FLAG_CHARGING 0x08
#define BATTERY_FLAG_NO_BATTERY 0x80
#define BATTERY_FLAG_UNKNOWN 0xFF
#define BATTERY_PERCENTAGE_UNKNOWN 0xFF
#define BATTERY_LIFE_UNKNOWN 0xFFFFFFFFu

// The handset's record, 56 bytes.
struct SYSTEM_POWER_STATUS_EX2 {
    BYTE ACLineStatus;
    BYTE BatteryFlag;
    BYTE BatteryLifePercent;
    BYTE Reserved1;
    DWORD BatteryLifeTime;
    DWORD BatteryFullLifeTime;
    BYTE Reserved2;
    BYTE BackupBatteryFlag;
    BYTE BackupBatteryLifePercent;
    BYTE Reserved3;
    DWORD BackupBatteryLifeTime;
    DWORD BackupBatteryFullLifeTime;
    DWORD BatteryVoltage;
    DWORD BatteryCurrent;
    DWORD BatteryAverageCurrent;
    DWORD BatteryAverageInterval;
    DWORD BatterymAHourConsumed;
    DWORD BatteryTemperature;
    DWORD BackupBatteryVoltage;
    BYTE BatteryChemistry;
};
using PSYSTEM_POWER_STATUS_EX2 = SYSTEM_POWER_STATUS_EX2 *;
static_assert(sizeof(SYSTEM_POWER_STATUS_EX2) == 56);
static_assert(offsetof(SYSTEM_POWER_STATUS_EX2, BatteryLifeTime) == 4);
static_assert(offsetof(SYSTEM_POWER_STATUS_EX2, BatteryChemistry) == 52);

// Honours a record of 56 bytes (the handset's size, which is also ours) and
// update TRUE or FALSE. Returns the bytes filled; 0 when the device has no
// battery reading (setting "battery none").
HANDSET_API DWORD GetSystemPowerStatusEx2(PSYSTEM_POWER_STATUS_EX2 status, DWORD length, BOOL update);

// ---- Memory ----
// The handset's record: 32 bytes of DWORDs.
struct MEMORYSTATUS {
    DWORD dwLength;
    DWORD dwMemoryLoad;
    DWORD dwTotalPhys;
    DWORD dwAvailPhys;
    DWORD dwTotalPageFile;
    DWORD dwAvailPageFile;
    DWORD dwTotalVirtual;
    DWORD dwAvailVirtual;
};
using LPMEMORYSTATUS = MEMORYSTATUS *;
static_assert(sizeof(MEMORYSTATUS) == 32);

// dwAvailPhys from the device setting "memory" (bytes), else 24 MiB; the
// rest plausible for a 64 MiB handset.
HANDSET_API void GlobalMemoryStatus(LPMEMORYSTATUS status);

// ---- Language ----

// Both answer the device setting "language" (hexadecimal, e.g. 0409), else
// 0x0409.
HANDSET_API LANGID GetSystemDefaultLangID();
HANDSET_API LANGID GetUserDefaultLangID();

// ---- Beeps, volume, sounds, idle timer ----
HANDSET_API BOOL MessageBeep(UINT type);

using MMRESULT = UINT;
using HWAVEOUT = HANDLE;
#define MMSYSERR_NOERROR 0u
#define MMSYSERR_BADDEVICEID 2u
#define MMSYSERR_INVALPARAM 11u
// Honours device 0 (a NULL handle): one volume word (low word left, high
// word right), every change recorded.
HANDSET_API MMRESULT waveOutGetVolume(HWAVEOUT device, LPDWORD volume);
HANDSET_API MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume);

#define SND_SYNC 0x00000000u
#define SND_ASYNC 0x00000001u
#define SND_NODEFAULT 0x00000002u
#define SND_MEMORY 0x00000004u
#define SND_LOOP 0x00000008u
#define SND_NOSTOP 0x00000010u
#define SND_NOWAIT 0x00002000u
#define SND_RESOURCE 0x00040004u
// Honours MAKEINTRESOURCE(id) of a "WAVE" resource (RIFF PCM) of the module
// with SND_RESOURCE, SND_SYNC or SND_ASYNC, SND_NOWAIT, SND_NODEFAULT,
// SND_LOOP; NULL stops what plays. Each call recorded (id, flags, volume then,
// length). A synchronous sound returns after its length on the device clock.
// Silent by default; heard in the desktop window.
HANDSET_API BOOL PlaySoundW(LPCWSTR sound, HMODULE module, DWORD flags);

// Does nothing on this device; recorded.
HANDSET_API void SHIdleTimerReset();

// ---- Programs ----
struct STARTUPINFOW;
using LPSTARTUPINFOW = STARTUPINFOW *;
struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION *;

// Honours a handset path of a registered program (handset register), the
// arguments alone as the command line (or NULL), and NULL or 0 for the rest
// but the result record. Starts it in the device without waiting. An
// unregistered path fails with ERROR_FILE_NOT_FOUND. Every attempt is
// recorded. The handles are closed with CloseHandle.
HANDSET_API BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                                LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                                LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                                LPPROCESS_INFORMATION processInformation);

#define PROCESS_ALL_ACCESS 0x001F0FFFu
#define PROCESS_QUERY_INFORMATION 0x0400u
// A program of the device by its process id (GetWindowThreadProcessId); its
// handle gives its executable's handset path to GetModuleFileNameW.
HANDSET_API HANDLE OpenProcess(DWORD access, BOOL inheritHandle, DWORD processId);
