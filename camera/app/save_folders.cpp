// The save folder of the next capture (main memory or card, the profile's
// subfolder, optionally one folder per day) and the numbered name of a
// frame-overlay photo.
#include "camera/app/app_text.h"
#include "camera/app/camdeck_ids.h"
#include "camera/app/camera_app.h"
#include "camera/app/file_names.h"
#include "foundation/path_names.h"
#include "foundation/show_error.h"

namespace {

constexpr WCHAR kCardRoot[] = u"\\Storage Card";

BOOL FolderExists(LPCWSTR path)
{
    WIN32_FIND_DATAW data;
    return GetFindData(path, &data) && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// TRUE when the folder exists afterwards.
BOOL EnsureFolder(LPCWSTR path) { return FolderExists(path) || CreateDirectoryW(path, nullptr); }

DWORD Today()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return now.wYear * 10000u + now.wMonth * 100u + now.wDay;
}

} // namespace

void CCameraApp::UpdateSaveFolder(BOOL userAsked)
{
    // 1.
    WCHAR personal[MAX_PATH] = {};
    SHGetSpecialFolderPath(nullptr, personal, CSIDL_PERSONAL, FALSE);

    // 2. A request's folder stays while it runs.
    if (runState.Test(RUN_SERVICE) && !userAsked) return;
    if (userAsked)
        SetSelection(SEL_STORAGE, GetSelection(SEL_STORAGE) == STORAGE_MAIN ? STORAGE_CARD : STORAGE_MAIN);

    // 3. The card, when it is there.
    bool card = GetSelection(SEL_STORAGE) == STORAGE_CARD;
    if (card && !FolderExists(kCardRoot)) {
        card = false;
        SetSelection(SEL_STORAGE, STORAGE_MAIN);
        if (userAsked) ShowErrorMessage(mainWindow, IDS_NO_STORAGE_CARD, 0, MB_ICONEXCLAMATION, 0, 0, 0, nullptr);
    }

    // 4. The root.
    CWideString root;
    if (card) {
        root = CWideString(kCardRoot) + AppText(IDS_CARD_FOLDER);
        if (!EnsureFolder(root)) root = kCardRoot;
    } else {
        root = personal;
    }

    // 5. The profile's own subfolder, when it is a valid single name.
    CWideString folder = root;
    const CAPTUREPROFILE *profile = CurrentProfile();
    if (profile != nullptr && profile->saveFolder[0] != 0 &&
        ValidateFileName(profile->saveFolder, nullptr, nullptr, nullptr)) {
        CWideString sub = root + u"\\" + profile->saveFolder;
        if (EnsureFolder(sub)) folder = sub;
    }

    // 6. The day's folder.
    if (captureFlags3.Test(CF3_DATE_FOLDERS)) {
        DWORD counter = (captureCaps & CAPS_PHOTO_KIND) ? prefs.photoCounter : prefs.clipCounter;
        MakeDateFolderName(saveFolder, folder, counter);
    } else {
        saveFolder = folder;
    }
}

void CCameraApp::MakeDateFolderName(CWideString &path, LPCWSTR parent, DWORD fileCounter)
{
    // The search would go on to the next folder only past 99999 files.
    (void)fileCounter;
    SYSTEMTIME now;
    GetLocalTime(&now);
    DWORD today = now.wYear * 10000u + now.wMonth * 100u + now.wDay;
    if (today != prefs.folderDate) {
        prefs.folderDate = today;
        prefs.photoFolderCounter = 1;
        prefs.clipFolderCounter = 1;
    }
    DWORD &folderCounter = (captureCaps & CAPS_PHOTO_KIND) ? prefs.photoFolderCounter : prefs.clipFolderCounter;

    WCHAR year[16], month[16], day[16], number[16];
    wnsprintfW(year, 16, u"%02lu", static_cast<unsigned long>(now.wYear - 2000u));
    wnsprintfW(month, 16, u"%02lu", static_cast<unsigned long>(now.wMonth));
    wnsprintfW(day, 16, u"%02lu", static_cast<unsigned long>(now.wDay));
    wnsprintfW(number, 16, u"%.5d", static_cast<int>(folderCounter));
    path.Format(u"%s\\%s%s%s%s", parent, year, month, day, number);
    // An existing folder of this number is used as it is.
    if (!FolderExists(path)) CreateDirectoryW(path, nullptr);
}

UINT CCameraApp::MakeNextFileName(CWideString &path, LPCWSTR prefix, int extension, DWORD *counter)
{
    // 1. The first capture of a new day begins its folder.
    if (Today() != prefs.folderDate) UpdateSaveFolder(FALSE);

    // 2. A request with a folder of its own numbers from 1 there.
    CWideString folder;
    CWideString name;
    bool serviceFolderUsed =
        runState.Test(RUN_SERVICE) && !serviceFolder.IsEmpty() && serviceFolder.CompareNoCase(saveFolder) != 0;
    if (serviceFolderUsed) {
        folder = serviceFolder;
        DWORD own = 1;
        MakeUniqueFileName(name, folder, prefix, extension, &own, FILE_NUMBER_DIGITS);
    } else {
        folder = saveFolder;
        MakeUniqueFileName(name, folder, prefix, extension, counter, FILE_NUMBER_DIGITS);

        // 3. Advance the photo counter; every hundredth photo begins a new folder.
        DWORD used = *counter;
        if (used % 100 == 0) {
            *counter = used + 1;
            ++prefs.photoFolderCounter;
            UpdateSaveFolder(FALSE);
        } else if (used == 99999) {
            *counter = 1;
            ++prefs.photoFolderCounter;
            UpdateSaveFolder(FALSE);
        } else {
            *counter = used + 1;
        }
    }

    // 4. The folder searched above, made when missing.
    if (!EnsureFolder(folder)) return IDS_FOLDER_NOT_MADE;
    if (name.IsEmpty()) return IDS_NO_FREE_NAME;
    path = folder + u"\\" + name;
    return 0;
}
