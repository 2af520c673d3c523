// Link-time stand-ins for the viewer library until it is built: no viewer
// is made, which the program handles as a viewer that could not be created.
#include "viewer/media_viewer.h"

CMediaViewer *CreateMediaViewer() { return nullptr; }

void DestroyMediaViewer(CMediaViewer *viewer) { (void)viewer; }
