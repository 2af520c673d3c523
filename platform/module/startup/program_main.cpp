// The entry of every program: the handset's programs start in WinMain.
#include "handset/module.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show);

int main(int argc, char **argv) { return handset::module::RunProgram(argc, argv, &WinMain); }
