// Files coming and going anywhere on the device (registered only when a
// frame-photo profile exists): the frame list keeps up with them.
#include "camera/app/camera_app.h"

void CCameraApp::OnFileChange(const FILECHANGEINFO *change)
{
    if (change == nullptr) return;
    auto item1 = reinterpret_cast<LPCWSTR>(change->dwItem1);
    auto item2 = reinterpret_cast<LPCWSTR>(change->dwItem2);
    switch (change->wEventId) {
    case SHCNE_RENAMEITEM:
        OnFrameFileRemoved(item1);
        OnFrameFileAdded(item2);
        break;
    case SHCNE_CREATE:
    case SHCNE_UPDATEITEM:
        OnFrameFileAdded(item1);
        break;
    case SHCNE_DELETE:
        OnFrameFileRemoved(item1);
        break;
    default:
        break;
    }
}
