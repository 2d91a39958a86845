// What the test plug-in's parts share: its objects, its call log and the
// host's blocks it was connected through.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "host_blocks.h"

namespace tp {

enum TypeIndex { BOX, UNION, REFUSE, TINY, PLAIN, TYPE_COUNT };

struct TestObject {
    int type;
    uint32_t state = 0;
    HostHandle handle = 0;
    std::string name = "?";
    double size = 1;
    double wide = 0;       // the panel's number field of any size
    int32_t lie = 0;
    int32_t boxes = 0;
    bool misuse = false;
    bool crash = false;
    int32_t countLoads = 0;
    int32_t loads = 0;
    std::string label;
    int32_t texture = -1;  // number of the scene texture the box wears; -1: none
    bool ticked = false;   // the panels' check box
    double floodText = 0;      // bytes of text sent at print, on top of the object's own
    double floodSegments = 0;  // segments drawn on top of the wireframe's own
};

extern ObjectTypeBlock *g_blocks[TYPE_COUNT];
extern SceneServicesBlock *g_scene;
extern Instance g_current;  // the object the host made current (fnNotify)

// Appends a line to the log the tests read.
void note(const std::string &line);
std::string num(double v);
// The name of the scene's texture number index ("" when there is none).
std::string texture_name(int32_t index);
// Asks the host's fnBrowseFile for the object's label.
void browse(TestObject *object);

// panels.cpp: writes the type's panel operations into its block.
void FillPanel(ObjectTypeBlock *block, int type);
// Shows the current object in the open template panel, as a scripted
// plug-in does when the host makes another object current.
void ShowCurrent();

}  // namespace tp
