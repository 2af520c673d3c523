#include "camera/app/camera_app.h"

// Every container offers the sizes 128 x 96 and 176 x 144 (352 x 288 never).
void CCameraApp::SetVideoCapabilities(BYTE container)
{
    (void)container;
    videoCaps = CAPS_VIDEO;
    videoSizeMax = 1;
    videoSizeMin = 0;
}
