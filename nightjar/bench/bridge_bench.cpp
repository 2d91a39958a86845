// Figures for finding the host's handles of scripted objects: what touching
// each of N objects once (fnInit through the type's block) costs in host
// calls, in list order, reverse order and random order, against the
// N(N+1)/2 fnGetAttributes calls of a search that starts over for every
// object; then the same with M = N objects of the host's own kinds (not
// ours) in front of them in the list, where that search costs N*M more.
// Prints figures; asserts nothing.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "lua_services.h"
#include "msgbox_capture.h"
#include "nightjar.h"
#include "object.h"
#include "script_classes.h"

namespace {

// The host's one list: the object at position i has the handle i + 1 and
// holds the instance g_objects[i]; null is an object of the host's own.
std::vector<Instance> g_objects;
long long g_attributeCalls = 0;
long long g_itemCalls = 0;

int32_t __stdcall ObjectAttributes(Instance, AttributeRecord *a)
{
    a->listSelector = 1;
    return 0;
}

int32_t __stdcall OpenList(int32_t, int32_t *list)
{
    *list = 1;
    return 0;
}

int32_t __stdcall GetListItem(int32_t, int32_t index, HostHandle *handle)
{
    g_itemCalls++;
    if (index < 0 || static_cast<size_t>(index) >= g_objects.size()) return 1;
    *handle = index + 1;
    return 0;
}

int32_t __stdcall CloseList(int32_t)
{
    return 0;
}

int32_t __stdcall GetAttributes(HostHandle handle, AttributeRecord *a)
{
    g_attributeCalls++;
    Instance held = g_objects[handle - 1];
    a->kind = held ? KIND_PLUGIN_OBJECT : 3;
    static_cast<AttributeExtension *>(a->extension)->pluginInstance = held;
    return 0;
}

int32_t __stdcall GetTransforms(HostHandle, TransformRecord *t)
{
    for (int k = 0; k < 3; k++) t->scale[k] = 1;
    return 0;
}

const char BENCH_CLASS[] =
    "local function none() end\n"
    "registerClass({getProperties = function() return 'Bench', '0123456789ABCDEF' end, getDialog = none, "
    "valueChanged = none, init = none, destroy = none, load = none, save = none, getInside = none, "
    "wireframe = none, toPOV = none}, 'Bench')\n";

// Touches each of n objects once in the order given, with hostObjects of
// the host's own in front of them; prints the calls it made.
void Measure(ObjectTypeBlock &block, int n, int hostObjects, const char *orderName, const std::vector<int> &order)
{
    g_objects.assign(hostObjects, nullptr);
    for (int i = 0; i < n; i++) g_objects.push_back(reinterpret_cast<CreateFn0>(block.fnCreate)());
    g_attributeCalls = 0;
    g_itemCalls = 0;
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (int i : order) block.fnInit(g_objects[hostObjects + i]);
    QueryPerformanceCounter(&end);
    const double ms = 1e3 * double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
    // Searching from the start for each object asks every object in front of it.
    const long long naive = static_cast<long long>(n) * hostObjects + static_cast<long long>(n) * (n + 1) / 2;
    std::printf("N %6d + %6d host objects  %-13s fnGetAttributes %10lld  (naive %10lld)  fnGetListItem %10lld"
                "  %8.1f ms\n",
                n, hostObjects, orderName, g_attributeCalls, naive, g_itemCalls, ms);
    for (Instance o : g_objects)
        if (o) block.fnDestroy(o);
    g_objects.clear();
}

}  // namespace

int main()
{
    CMessageBoxCapture boxes(true);
    if (!NJR_open_script_state()) return 1;
    {
        LUA_Block block;
        LUA_run_buffer(BENCH_CLASS, sizeof BENCH_CLASS - 1, "=bench");
    }
    if (OBJ_publish() != 1) return 1;

    static ObjectTypeBlock block;
    std::memset(&block, 0, sizeof block);
    block.head.size = sizeof block;
    block.head.version = REVISION_OBJECT_TYPE_NIGHTJAR;
    block.fnGetObjectAttributes = ObjectAttributes;
    OBJ_connect(0, &block);
    static SceneServicesBlock scene;
    std::memset(&scene, 0, sizeof scene);
    scene.fnGetTransforms = GetTransforms;
    scene.fnGetAttributes = GetAttributes;
    scene.fnOpenList = OpenList;
    scene.fnGetListItem = GetListItem;
    scene.fnCloseList = CloseList;
    SCN_scene = &scene;

    for (bool mixed : {false, true})
        for (int n : {1000, 10000}) {
            std::vector<int> forward(n);
            for (int i = 0; i < n; i++) forward[i] = i;
            const std::vector<int> reverse(forward.rbegin(), forward.rend());
            std::vector<int> shuffled = forward;
            std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(1));
            const int hostObjects = mixed ? n : 0;
            Measure(block, n, hostObjects, "list order", forward);
            Measure(block, n, hostObjects, "reverse order", reverse);
            Measure(block, n, hostObjects, "random order", shuffled);
        }
    return boxes.Boxes().empty() ? 0 : 1;
}
