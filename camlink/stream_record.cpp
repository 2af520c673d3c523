/*
 * Turns the caller's stream settings into the record that Camera_Begin hands to the camera driver,
 * field by field, because the two layouts differ.
 */
#include "camlink/stream_record.h"

#include <cstring>

namespace camlink {

void PackStreamConfig(const STREAMCONFIG &config, CAMERASTREAMRECORD *record)
{
    // Clears any bytes the assignments below do not reach, since Camera_Begin passes in an
    // uninitialised record.
    std::memset(record, 0, sizeof *record);
    record->kind = config.kind;
    record->width = config.width;
    record->height = config.height;
    record->cropLeft = config.cropLeft;
    record->cropTop = config.cropTop;
    record->cropRight = config.cropRight;
    record->cropBottom = config.cropBottom;
    record->hasPreviewRect = config.hasPreviewRect;
    record->previewRect[0] = config.previewRect.left;
    record->previewRect[1] = config.previewRect.top;
    record->previewRect[2] = config.previewRect.right;
    record->previewRect[3] = config.previewRect.bottom;
    record->driverParam0 = config.driverParam0;
    record->driverParam1 = config.driverParam1;
    record->driverParam2 = config.driverParam2;
    record->reserved51 = config.reserved51;
    // The driver is not given the function pointer; Camlink's worker calls it through g_callback.
    record->callback = 0;
    record->outputMode = config.outputMode;
    record->outputLeft = config.outputLeft;
    record->outputTop = config.outputTop;
    record->outputRight = config.outputRight;
    record->outputBottom = config.outputBottom;
}

} // namespace camlink
