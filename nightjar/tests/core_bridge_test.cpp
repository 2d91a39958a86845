// Module object, the bridge: the host's operations on scripted objects,
// called through the type's block as the host calls them, against a small
// fake host that keeps one list of scene objects and records every service
// call and callback.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>

#include "core_fixture.h"
#include "handles.h"
#include "object.h"
#include "report.h"

namespace {

using Xforms = std::array<double, 9>;  // scale x y z, rotate x y z, translate x y z
// The nine values all differ from one another and from a new object's 1,1,1,0,0,0,0,0,0, so a
// swapped, shifted or unwritten component shows up in a test that reads them back through xf(o).
const Xforms MOVED = {2, 3, 4, 10, 20, 30, -1, -2, -3};

// One scene object of the fake host.
struct HostObject {
    HostHandle handle;
    int32_t kind;
    // Null for a scene object of the host's own. For a plug-in object it is the address that
    // fnCreate returned, and the search for a handle has to match on it.
    Instance pluginInstance;
    // The order is that of Xforms. HostGetTransforms copies from offsets 0, 3 and 6, so a change
    // of layout has to be made in both places.
    Xforms xforms;
};

constexpr int32_t HOST_LIST = 7;     // the selector fnGetObjectAttributes gives
constexpr int32_t OPEN_LIST = 0x51;  // the list fnOpenList hands out
// The three ids are opaque numbers, not addresses of anything. The callbacks compare them with
// what the plug-in hands back and count a mismatch in badRequests, so an id altered or mixed up on
// its way through a script object fails the test at TearDown.
const HostId FILE_ID = reinterpret_cast<HostId>(0xF11E);
const HostId STREAM_ID = reinterpret_cast<HostId>(0x57AE);
const HostId OBJECT_ID = reinterpret_cast<HostId>(0x0B1E);

// The fake host: the type blocks, the scene services, the object list, what
// the plug-in asked of them and what it sent through the callbacks.
struct FakeHost {
    // Two blocks are enough because Connect connects at most the first two published types. Tests
    // reach the plug-in's operations through these blocks after OBJ_connect has run on them.
    std::array<ObjectTypeBlock, 2> blocks;
    SceneServicesBlock scene;
    std::vector<HostObject> objects;
    // Handles start above zero because a hostHandle of 0 in an instance's record stands for "not
    // found yet" in the checks below.
    HostHandle nextHandle = 100;
    // While one of the three fail flags is set, its service returns 1 for a request that is
    // otherwise in order. FailingHostServicesAreReportedAndTheScriptCallStillHappens switches them
    // through a pointer to member.
    bool failAttributes = false;
    bool failTransforms = false;
    bool failOpen = false;
    int objectAttributeCalls = 0;
    int openCalls = 0;
    // Counts requests past the end of the list too, since HostGetListItem increments it before
    // looking at the index. Limits set on this counter must leave room for those closing calls.
    long listItemCalls = 0;
    int openLists = 0;  // opened and not yet closed
    int attributeCalls = 0;
    int badRequests = 0;  // records not prepared as the services need, wrong ids
    std::vector<std::pair<Instance, int32_t>> changed;  // fnObjectChanged
    std::vector<std::string> output;
    std::vector<uint8_t> stored;
    // Position of the next read in stored. It must not exceed stored.size(), because HostRead
    // subtracts the two as unsigned numbers; a test that shortens stored after a read has to set
    // this back to 0.
    size_t readAt = 0;
    std::vector<std::array<double, 6>> segments;
};

// The services and callbacks are plain functions, and several have no parameter that could carry
// the fixture, so they find the fake host here. SetUp sets it before a type is connected, and
// TearDown clears it after the last instance is destroyed.
FakeHost *g_host = nullptr;

// The pointer goes into the objects vector and holds only until an object is placed or destroyed.
// An unknown handle gives null, which the services turn into Refuse().
const HostObject *FindObject(HostHandle handle)
{
    for (const HostObject &o : g_host->objects)
        if (o.handle == handle) return &o;
    return nullptr;
}

// A request record as the plug-in must hand it over: sizes and revisions
// set, the extension attached, the host's fields still zero.
bool Prepared(const AttributeRecord *a)
{
    // The extension may be null here. The chain below tests e before it reads e->size, so a record
    // without an extension gives false instead of a crash.
    const auto *e = static_cast<const AttributeExtension *>(a->extension);
    return a->size == 260 && a->version == 102 && a->kind == 0 && a->listSelector == 0 && a->name[0] == 0 &&
           !a->thirdRecord && e && e->size == 800 && e->version == 104 && e->pluginInstance == nullptr;
}

// The answer to a request the plug-in should not have made as it did.
int32_t Refuse()
{
    // The caller sees the same result 1 as from a failing service, so the plug-in could carry on
    // and hide the mistake. The count makes it visible, because TearDown expects it to be 0.
    g_host->badRequests++;
    return 1;
}

// Fills in the fields the tests rely on and leaves the sizes and versions alone. The extension is
// written without a check, so callers must have passed the record through Prepared first.
void Answer(AttributeRecord *a, int32_t kind, Instance instance)
{
    a->kind = kind;
    // HostOpenList accepts no selector but this one, so the plug-in has to pass on what it was
    // given here rather than a number of its own.
    a->listSelector = HOST_LIST;
    std::strcpy(a->name, "Obj");
    static_cast<AttributeExtension *>(a->extension)->pluginInstance = instance;
}

int32_t __stdcall HostObjectAttributes(Instance instance, AttributeRecord *a)
{
    g_host->objectAttributeCalls++;
    if (!Prepared(a)) return Refuse();
    // The instance is echoed without a look at the object list. The service therefore answers for
    // an instance that has not been placed yet, and the search of the list that follows is what
    // finds nothing.
    Answer(a, KIND_PLUGIN_OBJECT, instance);
    return 0;
}

int32_t __stdcall HostObjectChanged(Instance instance, int32_t code)
{
    g_host->changed.push_back({instance, code});
    return 0;
}

int32_t __stdcall HostOpenList(int32_t selector, int32_t *list)
{
    // Failed attempts are counted as well, while openLists grows only on success. A list that
    // could not be opened must therefore not be closed: closing it would take openLists to -1 and
    // fail TearDown.
    g_host->openCalls++;
    if (g_host->failOpen || selector != HOST_LIST) return 1;
    *list = OPEN_LIST;
    g_host->openLists++;
    return 0;
}

int32_t __stdcall HostGetListItem(int32_t list, int32_t index, HostHandle *handle)
{
    if (list != OPEN_LIST) g_host->badRequests++;
    g_host->listItemCalls++;
    // Result 1 is how the end of the list is told. With three objects, indexes 0 to 2 succeed and
    // 3 ends the walk. The test for a negative index comes first because the cast would turn it
    // into a huge number.
    if (index < 0 || static_cast<size_t>(index) >= g_host->objects.size()) return 1;
    *handle = g_host->objects[index].handle;
    return 0;
}

int32_t __stdcall HostCloseList(int32_t list)
{
    if (list != OPEN_LIST) g_host->badRequests++;
    g_host->openLists--;
    return 0;
}

int32_t __stdcall HostGetAttributes(HostHandle handle, AttributeRecord *a)
{
    g_host->attributeCalls++;
    const HostObject *o = FindObject(handle);
    // Checked before failAttributes, so a malformed request counts as bad even in the case where
    // the service is made to fail.
    if (!Prepared(a) || !o) return Refuse();
    if (g_host->failAttributes) return 1;
    Answer(a, o->kind, o->pluginInstance);
    return 0;
}

int32_t __stdcall HostGetTransforms(HostHandle handle, TransformRecord *t)
{
    const HostObject *o = FindObject(handle);
    // The version has to be set by the caller before the call. As with the attributes, a wrong
    // record or handle is a bad request, while failTransforms is an ordinary failure that leaves
    // the record unfilled.
    if (t->version != 101 || !o) return Refuse();
    if (g_host->failTransforms) return 1;
    std::memcpy(t->scale, &o->xforms[0], sizeof t->scale);
    std::memcpy(t->rotate, &o->xforms[3], sizeof t->rotate);
    std::memcpy(t->translate, &o->xforms[6], sizeof t->translate);
    return 0;
}

void __stdcall HostOutput(HostId fileID, const char *text)
{
    if (fileID != FILE_ID) g_host->badRequests++;
    // One entry per call, copied into a string. The tests compare the pieces and not just the
    // joined text, so splitting or merging writes in the plug-in changes their results.
    g_host->output.push_back(text);
}

void __stdcall HostWrite(HostId streamID, void *buffer, int32_t count)
{
    if (streamID != STREAM_ID) g_host->badRequests++;
    const auto *bytes = static_cast<const uint8_t *>(buffer);
    // Appends, so a test that saves twice has to clear stored in between or it will compare both
    // saves together.
    g_host->stored.insert(g_host->stored.end(), bytes, bytes + count);
}

void __stdcall HostRead(HostId streamID, void *buffer, int32_t count)
{
    if (streamID != STREAM_ID) g_host->badRequests++;
    // Delivers what is left when less is stored than asked for: with 4 bytes stored and 2 already
    // read, a request for 4 copies 2 and leaves the rest of the caller's buffer as it was. At the
    // end of the data it copies nothing.
    const size_t n = std::min(static_cast<size_t>(count), g_host->stored.size() - g_host->readAt);
    std::memcpy(buffer, g_host->stored.data() + g_host->readAt, n);
    g_host->readAt += n;
}

void __stdcall HostAddEdge(HostId objectID, const double *segment)
{
    if (objectID != OBJECT_ID) g_host->badRequests++;
    std::array<double, 6> s;
    // The six doubles are copied during the call, so the plug-in's buffer needs to live no longer
    // than the call itself.
    std::memcpy(s.data(), segment, sizeof s);
    g_host->segments.push_back(s);
}

InstanceRecord *Rec(Instance o)
{
    // An instance handle is the address of the plug-in's record, which lets the tests look at
    // state, hostHandle, objectRef and type directly. It must not be used on an instance after
    // Destroy.
    return static_cast<InstanceRecord *>(o);
}

// The probe type: getProperties gives the global icon as the toolbar
// picture; the methods given replace the counting defaults. xf(o) gives the
// nine numbers of an object's xforms.
std::string Probe(const std::map<std::string, std::string> &methods = {})
{
    // The picture is the Lua global icon, read when getProperties runs, so a test can change the
    // bitmap after Connect by assigning to it.
    return ObjectClass("Probe", "return 'Probe', '0123456789ABCDEF', icon", "", methods) +
           "function xf(o) local s, r, t = o.xforms.scale, o.xforms.rotate, o.xforms.translate "
           "return s.x, s.y, s.z, r.x, r.y, r.z, t.x, t.y, t.z end\n";
}

// Owns the fake host and the list of living instances. A test normally runs Connect, then Create,
// then Place, and then calls operations through Ops(). An instance that is not placed is a valid
// case too: its hostHandle stays 0 and its transforms keep their defaults. Error boxes a test
// provokes must be taken with Boxes() or ExpectBox, since TearDown reports those left over.
class Bridge : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        g_host = &m_host;
        SceneServicesBlock &scene = m_host.scene;
        // Entries not assigned below stay null, so a plug-in call to a scene service that the fake
        // host does not offer crashes the test instead of passing unnoticed.
        std::memset(&scene, 0, sizeof scene);
        scene.size = sizeof scene;
        scene.version = 201;
        scene.fnGetTransforms = HostGetTransforms;
        scene.fnGetAttributes = HostGetAttributes;
        scene.fnOpenList = HostOpenList;
        scene.fnGetListItem = HostGetListItem;
        scene.fnCloseList = HostCloseList;
    }

    void TearDown() override
    {
        while (!m_alive.empty()) Destroy(m_alive.back());
        // Checked after the loop has destroyed the remaining instances: destroying the current
        // object has to clear OBJ_current, or it would point at a freed record.
        EXPECT_EQ(OBJ_current, nullptr);
        EXPECT_EQ(m_host.openLists, 0) << "every list opened is closed";
        EXPECT_EQ(m_host.badRequests, 0);
        for (const std::string &box : Boxes()) ADD_FAILURE() << "box nobody looked at: " << box;
        g_host = nullptr;
        CoreTest::TearDown();
    }

    // Publishes the code's classes and connects the first two types to the
    // fake host's blocks, the scene services with them.
    void Connect(const std::string &code)
    {
        // Publish gives the number of types the code registered. The assertion stops here when
        // there is none, before blocks that no type stands behind are connected.
        const int types = Publish(code);
        ASSERT_GE(types, 1);
        for (int i = 0; i < types && i < 2; i++) {
            ObjectTypeBlock &block = m_host.blocks[i];
            // Just the size, the version and the two host functions are filled in before
            // OBJ_connect. The operations the tests call, such as fnCreate and fnDestroy, are
            // found in the same block afterwards.
            std::memset(&block, 0, sizeof block);
            block.head.size = sizeof block;
            block.head.version = 107;
            block.fnGetObjectAttributes = HostObjectAttributes;
            block.fnObjectChanged = HostObjectChanged;
            OBJ_connect(i, &block);
        }
        Eval("inits = nil");  // connecting asked temporary objects for the properties
        SCN_scene = &m_host.scene;
    }

    // The operations of type 0, as the host finds them in its block.
    ObjectTypeBlock &Ops() { return m_host.blocks[0]; }

    Instance Create(int type = 0)
    {
        // fnCreate is called through CreateFn0, the form without arguments. The host makes its
        // scene object separately, with Place, so directly after Create the instance is in no host
        // list.
        Instance o = reinterpret_cast<CreateFn0>(m_host.blocks[type].fnCreate)();
        EXPECT_NE(o, nullptr);
        // Remembered so that TearDown destroys whatever the test leaves behind. A null result
        // fails the test but is not kept, since it could not be destroyed.
        if (o) m_alive.push_back(o);
        return o;
    }

    // The host destroys the instance and drops its scene object.
    void Destroy(Instance o)
    {
        // Ops() is the block of type 0, and its fnDestroy is used for instances of type 1 as well.
        // The plug-in is called before the scene object goes, so the host's list still holds the
        // instance during the call.
        Ops().fnDestroy(o);
        // The instance must come from Create and must not have been destroyed already. Otherwise
        // find gives end(), which erase does not accept.
        m_alive.erase(std::find(m_alive.begin(), m_alive.end(), o));
        auto &list = m_host.objects;
        list.erase(std::remove_if(list.begin(), list.end(), [o](const HostObject &h) { return h.pluginInstance == o; }),
                   list.end());
    }

    // Adds a scene object holding the instance to the end of the host's list.
    HostHandle Place(Instance o, const Xforms &xforms = MOVED, int32_t kind = KIND_PLUGIN_OBJECT)
    {
        // The record takes the handle that the next statement returns and then advances, so the
        // first object placed in a test gets 100. The push may move the vector, which ends
        // references obtained from InHost or FindObject.
        m_host.objects.push_back({m_host.nextHandle, kind, o, xforms});
        return m_host.nextHandle++;
    }

    HostObject &InHost(Instance o)
    {
        for (HostObject &h : m_host.objects)
            if (h.pluginInstance == o) return h;
        // Calling this for an instance without a scene object is a mistake in the test. The
        // exception ends that test as failed, where a dummy object would hide the mistake.
        throw std::logic_error("not placed");
    }

    // The record the script object's handle property names.
    static void *HandleOf(Instance o)
    {
        LUA_Block block;
        CLS_push(Rec(o)->objectRef);
        return CLS_get_property(LUA_state, -1, "handle");
    }

    int32_t Inside(Instance o)
    {
        double x = 0.5, y = -2, z = 3;
        // No case expects 12345, so an operation that returns without writing its result is caught
        // rather than taken for a 0. The coordinates are exact in binary and print as 0.5, -2 and
        // 3.
        int32_t result = 12345;
        Ops().fnGetInside(o, &x, &y, &z, &result, 0);
        return result;
    }

    std::vector<std::string> Print(Instance o)
    {
        // Clearing first makes the returned pieces those of this call alone. They are returned as
        // a copy, so a later Print does not change a result already held.
        m_host.output.clear();
        EXPECT_EQ(Ops().fnPrint(o, FILE_ID, "Obj1", HostOutput), 0);
        return m_host.output;
    }

    FakeHost m_host;
    std::vector<Instance> m_alive;
};

using Pieces = std::vector<std::string>;

// ---------------------------------------------------------------------------
// Printing and the state word

TEST_F(Bridge, PrintWritesTheFormTheStateBitsAskFor)
{
    Connect(Probe({{"toPOV", "function(self, p) p:write('sphere { 0, 1 }') end"}}));
    struct Step {
        bool postPrint;
        uint32_t keep, set;
    };
    const Step post = {true, 0, 0};
    const auto change = [](uint32_t keep, uint32_t set) { return Step{false, keep, set}; };
    // Bit 1 asks for a declaration and bit 8 marks an object as written. Bit 8 wins when both are
    // set, so state 9 prints a reference and not a second declaration, and a word with neither bit
    // gives the plain form behind a comment line.
    const Pieces comment = {"// ", "Obj1", "\n", "sphere { 0, 1 }", "\n"};
    const Pieces declaration = {"#declare ", "Obj1", " = object {\n", "sphere { 0, 1 }", "\n", "}\n"};
    const Pieces reference = {"  object { ", "Obj1", " }\n"};
    const struct {
        const char *what;
        std::vector<Step> steps;
        int32_t state;
        Pieces printed;
    } cases[] = {
        {"a new object", {}, 0, comment},
        {"declared", {change(0, 1)}, 1, declaration},
        {"written once already", {post}, 8, reference},
        {"declared and written", {change(0, 1), post}, 9, reference},
        {"printed mark cleared for the next export", {change(0, 1), post, change(0xFFFFFFF7, 0)}, 1, declaration},
        {"set bits add to those kept", {change(0xFFFFFFFF, 8), change(0xFFFFFFFF, 1)}, 9, reference},
        {"keep 0 drops every bit", {change(0, 9), change(0, 0)}, 0, comment},
    };
    for (const auto &c : cases) {
        // State builds up over the steps, so each case starts with an object of its own, whose
        // word is 0.
        Instance o = Create();
        Place(o);
        // Follows the word beside the plug-in. In the case with the cleared mark it goes 0, then
        // 1, then 9 after fnPostPrint, and 9 & 0xFFFFFFF7 leaves 1, so the object is declared
        // again.
        uint32_t state = 0;  // what the host expects the word to be
        for (const Step &s : c.steps) {
            if (s.postPrint) {
                m_host.output.clear();
                Ops().fnPostPrint(o, FILE_ID, HostOutput);
                EXPECT_EQ(m_host.output, Pieces{}) << c.what;
                // fnPostPrint sets the mark without printing, which is why the output was cleared
                // just before and must still be empty.
                state |= 8;
            } else {
                state = (state & s.keep) | s.set;
                EXPECT_EQ(Ops().fnChangeState(o, s.keep, s.set), static_cast<int32_t>(state)) << c.what;
            }
        }
        EXPECT_EQ(Rec(o)->state, c.state) << c.what;
        EXPECT_EQ(Print(o), c.printed) << c.what;
        Destroy(o);
    }
}

// ---------------------------------------------------------------------------
// Inside test, stream size, save and load

TEST_F(Bridge, GetInsideMapsTheScriptsFirstResult)
{
    // The method records its arguments in the global point and leaves the answer to answer(),
    // which each case defines anew. One object can so serve the whole table.
    Connect(Probe({{"getInside", "function(self, x, y, z) point = x .. ' ' .. y .. ' ' .. z return answer() end"}}));
    // A number other than 0 gives -1, the number 0 gives 1, and what is no number gives 0. Numeric
    // text counts as its number, so '0' gives 1 and '2.5' gives -1. For "return 0, 1" the result
    // is 1, because the second value is ignored.
    const struct {
        const char *body;
        int32_t result;
    } cases[] = {
        {"return 1", -1},     {"return 0", 1},       {"return nil", 0},   {"", 0},
        {"return 'abc'", 0},  {"return '0'", 1},     {"return true", -1}, {"return false", 0},
        {"return -0.25", -1}, {"return {}", 0},      {"return 0, 1", 1},  {"return '2.5'", -1},
    };
    Instance o = Create();
    Place(o);
    for (const auto &c : cases) {
        Eval(std::string("function answer() ") + c.body + " end");
        // Without this a case in which getInside is not called could pass on the text left by the
        // case before.
        Eval("point = nil");
        EXPECT_EQ(Inside(o), c.result) << c.body;
        EXPECT_EQ(Eval("return point"), "0.5 -2 3") << c.body;
    }
}

TEST_F(Bridge, StreamSizeIsWhatTheCountingStreamCounted)
{
    Connect(Probe({{"save", "function(self, s) saving(s) end"}}));
    // The first case adds up to 1 + 4 + 8 + (4 + 3) = 20, and an empty string still costs its 4
    // length bytes. The others show how the count field is read back: 7.9 gives 7, the text '12'
    // gives 12, 6 + 0.5 gives 6, and what is no number gives 0.
    const struct {
        const char *body;
        int32_t size;
    } cases[] = {
        {"s:writeBoolean(1) s:writeInt(7) s:writeDouble(0.5) s:writeString('abc')", 20},
        {"s:writeByte(1) s:writeString('')", 5},
        {"", 0},
        {"s.count = 7.9", 7},
        {"s.count = '12'", 12},
        {"s:writeString('ab') s.count = s.count + 0.5", 6},
        {"s.count = 'many'", 0},
        {"s.count = nil", 0},
        {"s.count = {}", 0},
    };
    Instance o = Create();
    Place(o);
    for (const auto &c : cases) {
        Eval(std::string("function saving(s) ") + c.body + " end");
        EXPECT_EQ(Ops().fnGetStreamSize(o), c.size) << c.body;
    }
}

TEST_F(Bridge, SaveWritesWhatTheSizeAnnouncedAndLoadReadsItBack)
{
    Connect(Probe({
        {"init", "function(self) self.flag, self.n, self.r, self.name = 1, 7, 0.5, 'abc' end"},
        {"save", "function(self, s) s:writeBoolean(self.flag) s:writeInt(self.n) s:writeDouble(self.r) "
                 "s:writeString(self.name) end"},
        {"load", "function(self, s) self.flag = s:readBoolean() self.n = s:readInt() self.r = s:readDouble() "
                 "self.name = s:readString() end"},
    }));
    Instance a = Create();
    Place(a);
    EXPECT_EQ(Ops().fnGetStreamSize(a), 20);
    Ops().fnSave(a, HostWrite, STREAM_ID);
    // The bytes are 01 for the flag, 07 00 00 00 for the int, 0.5 (0x3FE0000000000000) with its
    // low byte first, the length 03 00 00 00 and then 'abc'. This pins the stored format: changing
    // it would make data in existing scene files unreadable.
    const std::vector<uint8_t> bytes = {0x01, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                        0x00, 0xE0, 0x3F, 0x03, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63};
    EXPECT_EQ(m_host.stored, bytes);

    // Other values, saved by one object and loaded into another.
    Bind("a", a);
    // Picks the values likely to be damaged on the way: a flag that is nil, a negative int, and a
    // name with a zero byte inside, which code relying on zero-terminated text would cut to
    // 'moray'. The size is 1 + 4 + 8 + 4 + 11 = 28.
    Eval("a.flag, a.n, a.r, a.name = nil, -5, 2.25, 'moray\\0scene'");
    m_host.stored.clear();
    const int32_t size = Ops().fnGetStreamSize(a);
    Ops().fnSave(a, HostWrite, STREAM_ID);
    EXPECT_EQ(size, static_cast<int32_t>(m_host.stored.size()));
    Instance b = Create();
    Place(b);
    Ops().fnLoad(b, HostRead, STREAM_ID, 0);
    // The load must end exactly where the save ended. A reader taking too few or too many bytes
    // would put the values behind it out of step.
    EXPECT_EQ(m_host.readAt, m_host.stored.size());
    Bind("b", b);
    // The name is compared inside Lua, so the zero byte in it never has to pass through the text
    // that Eval returns.
    EXPECT_EQ(Eval("return b.flag, b.n, b.r, b.name == 'moray\\0scene'"), "nil,-5,2.25,1");
}

// ---------------------------------------------------------------------------
// Create and copy

TEST_F(Bridge, ANewObjectRunsInitTwiceAndEachTypeDescribesItsPanelOnce)
{
    // The class counts its getDialog calls in a global of its own, dialogsA or dialogsB, while
    // inits is shared by both types. A description made for the wrong type would therefore show in
    // the other counter.
    const auto counting = [](const char *name) {
        return ObjectClass(name, "return '" + std::string(name) + "', '1'", "",
                           {{"getDialog", "function(self, d) dialogs" + std::string(name) +
                                              " = (dialogs" + name + " or 0) + 1 d:addEditBox('size') end"}});
    };
    Connect(counting("A") + counting("B"));
    Instance a1 = nullptr;
    // The steps build on each other and must stay in this order. Creating an object runs init once
    // and fnInit runs it again, so two objects of A bring inits to 4. The panel of A is described
    // with its first object and not again, neither for the second object nor when the template is
    // asked for.
    const struct {
        const char *what;
        std::function<void()> act;
        const char *counts;  // inits, dialogsA, dialogsB
    } steps[] = {
        {"first A created", [&] { a1 = Create(0); }, "1,1,nil"},
        {"its fnInit", [&] { Ops().fnInit(a1); }, "2,1,nil"},
        {"second A created", [&] { Ops().fnInit(Create(0)); }, "4,1,nil"},
        {"A's template asked for", [&] { EXPECT_NE(m_host.blocks[0].fnGetDialog(), nullptr); }, "4,1,nil"},
        {"first B created", [&] { Create(1); }, "5,1,1"},
    };
    for (const auto &s : steps) {
        s.act();
        EXPECT_EQ(Eval("return inits, dialogsA, dialogsB"), s.counts) << s.what;
    }
    EXPECT_EQ(Rec(a1)->state, 0);
    // The object was never placed, so fnInit had nothing to find and the handle stays 0.
    EXPECT_EQ(Rec(a1)->hostHandle, 0);
    EXPECT_EQ(Rec(a1)->type, &OBJ_classes[0]);
    EXPECT_EQ(HandleOf(a1), a1);
    EXPECT_NE(OBJ_classes[0].dialogRef, -1);
}

TEST_F(Bridge, CopyIsADeepCopyOfTheSourceNamingTheDestination)
{
    Connect(Probe());
    Instance source = Create(), destination = Create();
    // These transforms differ from MOVED, which the destination gets, so the checks can tell whose
    // values the copy holds.
    Place(source, {5, 5, 5, 1, 2, 3, 7, 8, 9});
    const HostHandle destinationHandle = Place(destination);
    // fnInit makes both records look up their handles. The copy is then seen to drop a handle that
    // the destination really had.
    for (Instance o : {source, destination}) Ops().fnInit(o);
    ASSERT_EQ(Rec(destination)->hostHandle, destinationHandle);
    Bind("source", source);
    Bind("destination", destination);
    Eval("source.data = {list = {1, 2}, name = 'source'} destination.own = 'mine'");
    Ops().fnChangeState(destination, 0, 1);
    // Taken right before the copy, after the inits of creation and fnInit, so the comparison below
    // shows whether fnCopy itself ran init.
    const std::string inits = Eval("return inits");

    Ops().fnCopy(destination, source);
    // Bound again so that the checks read the script object the record refers to after the copy,
    // not the one bound under this name before.
    Bind("destination", destination);
    EXPECT_EQ(Eval("return destination.data.name, destination.data.list[2], destination.own"), "source,2,nil");
    // The source's list is changed after the copy: the destination still reads 2, so the inner
    // table was copied too and is not shared. The 1 is how this Lua gives a true comparison.
    EXPECT_EQ(Eval("source.data.list[2] = 5 return destination.data.list[2], destination.data ~= source.data"),
              "2,1");
    EXPECT_EQ(Eval("return xf(destination)"), "5,5,5,1,2,3,7,8,9");  // the source's, refreshed before copying
    EXPECT_EQ(HandleOf(destination), destination);
    EXPECT_EQ(HandleOf(source), source);
    EXPECT_EQ(Eval("return inits"), inits);  // no init for a copy
    // The state word set before the copy survives it, since it belongs to the host's object and
    // not to the script data that is copied.
    EXPECT_EQ(Rec(destination)->state, 1);
    EXPECT_EQ(Rec(destination)->type, &OBJ_classes[0]);
    EXPECT_EQ(Rec(destination)->hostHandle, 0);  // a copy starts without a handle

    // The next operation finds the destination's own scene object again.
    Ops().fnInit(destination);
    // With the handle at 0 the list is searched again and the destination's own entry is found.
    // From then on its transforms are the host's for that entry, MOVED, and no longer those copied
    // from the source.
    EXPECT_EQ(Rec(destination)->hostHandle, destinationHandle);
    EXPECT_EQ(Eval("return xf(destination)"), "2,3,4,10,20,30,-1,-2,-3");
}

TEST_F(Bridge, ACopyThatFailsLeavesTheDestinationItsOwnData)
{
    Connect(Probe());
    Instance source = Create(), destination = Create();
    Place(source);
    const HostHandle destinationHandle = Place(destination);
    Ops().fnInit(destination);
    Bind("destination", destination);
    Eval("destination.own = 'mine'");
    // An unchanged reference after each failure shows that the old script object was not released
    // and replaced before the new one was known to be good.
    const int32_t ref = Rec(destination)->objectRef;
    // The script's global instantiate is replaced to make the copy fail in three ways: by an
    // error, by a result that is no table, and by no result. Just the error produces a box; the
    // other two leave the destination as it was without a message.
    const struct {
        const char *instantiate;
        std::vector<std::string> boxes;
    } cases[] = {
        {"function instantiate() error('no copy', 0) end", {"Lua error: no copy"}},
        {"function instantiate() return 5 end", {}},
        {"function instantiate() end", {}},
    };
    for (const auto &c : cases) {
        Eval(c.instantiate);
        Ops().fnCopy(destination, source);
        EXPECT_EQ(Boxes(), c.boxes) << c.instantiate;
        EXPECT_EQ(Rec(destination)->objectRef, ref) << c.instantiate;
        EXPECT_EQ(Eval("return destination.own"), "mine") << c.instantiate;
        EXPECT_EQ(HandleOf(destination), destination) << c.instantiate;
        EXPECT_EQ(Rec(destination)->hostHandle, destinationHandle) << c.instantiate;
    }
}

// ---------------------------------------------------------------------------
// Texture names and control info, from a fresh description each time

TEST_F(Bridge, TextureNamesAreTheTextureControlsValuesInOrder)
{
    Connect(Probe({{"getDialog", "function(self, d) d:addEditBox('size', 1) d:addTexture(tex1) "
                                 "d:addCheckBox('solid') d:addTexture(tex2) if tweak then tweak(d) end end"}}));
    // 63 characters and the terminating zero fill 64 bytes, so the 100 character name in the table
    // has to come back cut to this length.
    const std::string long63(63, 'n');
    // The controls are numbered from 0: edit box, first texture, checkBox, second texture. An n of
    // 2.9 counts as 2, which leaves the second texture out. A control replaced by text is skipped,
    // so T2 moves up to index 0. The type is compared with its case, so 'Texture' does not count.
    const struct {
        const char *setup;
        int32_t index;
        int32_t result;
        std::string name;
    } cases[] = {
        {"", 0, 0, "T1"},
        {"", 1, 0, "T2"},
        {"", 2, PR_NO_SUCH_ITEM, ""},
        {"", -1, PR_NO_SUCH_ITEM, ""},
        {"tex1 = 42", 0, 0, "42"},
        {"tex1 = {}", 0, 0, ""},
        {"tex1 = strrep('n', 100)", 0, 0, long63},  // cut to what the host holds
        {"function tweak(d) d.controls.n = 2.9 end", 0, 0, "T1"},
        {"function tweak(d) d.controls.n = 2.9 end", 1, PR_NO_SUCH_ITEM, ""},
        {"function tweak(d) d.controls[1] = 'gone' end", 0, 0, "T2"},
        {"function tweak(d) d.controls[3].type = 'Texture' end", 1, PR_NO_SUCH_ITEM, ""},
        {"function tweak(d) d.controls = 5 end", 0, PR_NO_SUCH_ITEM, ""},
        {"function tweak(d) d.controls.n = nil end", 0, PR_NO_SUCH_ITEM, ""},
    };
    Instance o = Create();
    for (const auto &c : cases) {
        // The three globals are reset ahead of the case's own setup, which keeps a tweak or a name
        // from reaching the next case.
        Eval(std::string("tex1, tex2, tweak = 'T1', 'T2', nil ") + c.setup);
        char buffer[128];
        std::memset(buffer, 0xCD, sizeof buffer);
        EXPECT_EQ(Ops().fnGetTextureName(o, c.index, buffer), c.result) << c.setup << " #" << c.index;
        // "T1" writes 3 bytes, its zero included, and a refused index writes none. The loop below
        // checks that the rest of the buffer still holds the fill byte, so padding the name to a
        // fixed length would fail here.
        const size_t written = c.result == 0 ? c.name.size() + 1 : 0;
        if (written) {
            EXPECT_STREQ(buffer, c.name.c_str()) << c.setup;
        }
        for (size_t i = written; i < sizeof buffer; i++)
            ASSERT_EQ(static_cast<uint8_t>(buffer[i]), 0xCD) << c.setup << " byte " << i;
    }
}

TEST_F(Bridge, ControlInfoDescribesEditBoxesOnly)
{
    Connect(Probe({{"getDialog", "function(self, d) d:addEditBox('size', 0.5, 0, 2, 2.9) d:addTexture('T1') "
                                 "d:addCheckBox('solid', 1) if tweak then tweak(d) end end"}}));
    const auto edit = [](double value, double min, double max, int32_t decimals) {
        // The seventh field is the span between the limits, so min 0 and max 2 give 2. Tests pass
        // the values as they should arrive, after conversion.
        return ControlInfoRecord{100, 1, value, min, max, decimals, max - min, 1};
    };
    // Ids start at 5 here, and the texture takes two of them, 6 and 7, so the checkBox is 8. A min
    // of nil becomes 0 and a max of '4' becomes 4. The value 'abc' becomes 0, and decimals are cut
    // toward zero, so 2.9 gives 2 and -1.5 gives -1.
    const struct {
        const char *tweak;
        int32_t id;
        std::optional<ControlInfoRecord> filled;  // none: the record is untouched, result 0
    } cases[] = {
        {"", 5, edit(0.5, 0, 2, 2)},
        {"", 6, {}},  // the texture's button
        {"", 7, {}},  // its name field
        {"", 8, {}},  // the checkBox
        {"", 4, {}},
        {"", 99, {}},
        {"d.byID[5].min, d.byID[5].max = nil, '4'", 5, edit(0.5, 0, 4, 2)},
        {"d.byID[5].value, d.byID[5].decimals = 'abc', -1.5", 5, edit(0, 0, 2, -1)},
        {"d.byID[5].type = 'EditBox'", 5, {}},
        {"d.byID[5] = 'gone'", 5, {}},
        {"d.byID = 7", 5, {}},
    };
    Instance o = Create();
    for (const auto &c : cases) {
        Eval(std::string("function tweak(d) ") + c.tweak + " end");
        // The 4 bytes behind the record act as a guard: a write past its end changes them and
        // fails the comparison.
        uint8_t bytes[sizeof(ControlInfoRecord) + 4];
        std::memset(bytes, 0xCD, sizeof bytes);
        uint8_t expected[sizeof bytes];
        std::memset(expected, 0xCD, sizeof expected);
        // If nothing should be filled in, expected stays all fill bytes, which also checks that a
        // refused id leaves the caller's record as it was.
        if (c.filled) std::memcpy(expected, &*c.filled, sizeof(ControlInfoRecord));
        EXPECT_EQ(Ops().fnGetControlInfo(o, c.id, reinterpret_cast<ControlInfoRecord *>(bytes)), c.filled ? 1 : 0)
            << c.tweak << " #" << c.id;
        EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0) << c.tweak << " #" << c.id;
    }
}

// The controls a stand-in host is told of (NightjarControls): every control
// of a fresh description that is a table, in order, read by the rules the
// panel and fnGetControlInfo read it by.
TEST_F(Bridge, TheControlsListIsReadAsThePanelReadsIt)
{
    Connect(Probe({{"getDialog", "function(self, d) d:addEditBox('size', 0.5, 0, 2, 2.9) d:addTexture('T1') "
                                 "d:addCheckBox('solid', 1) if tweak then tweak(d) end end"}}));
    // One line per control: id, type and label parted by tabs, and for an edit box also min, max
    // and decimals. The texture has an empty label, and its second id, 7, gets no line.
    const std::string all = "5\teditBox\tsize\t0\t2\t2\n6\ttexture\t\n8\tcheckBox\tsolid\n";
    // The n of 2.9 lists two controls and -1 lists none. The type 'EditBox' is listed as it stands
    // but without limits, as it is not taken for an edit box. A tab or line break in a label comes
    // out as a backslash and a letter, so the lines can still be split. An id that is no number
    // gives 0.
    const struct {
        const char *tweak;
        std::string listed;
    } cases[] = {
        {"", all},
        {"d.controls[1] = 'gone'", "5\teditBox\tsize\t0\t2\t2\n8\tcheckBox\tsolid\n"},
        {"d.controls.n = 2.9", "5\teditBox\tsize\t0\t2\t2\n6\ttexture\t\n"},
        {"d.controls.n = -1", ""},
        {"d.controls = 5", ""},
        {"d.byID[5].type = 'EditBox'", "5\tEditBox\tsize\n6\ttexture\t\n8\tcheckBox\tsolid\n"},
        {"d.controls[2].type, d.controls[2].label = 'dial', 12",
         "5\teditBox\tsize\t0\t2\t2\n6\ttexture\t\n8\tdial\t12\n"},
        {"d.controls[0].label, d.controls[0].max = 'a\\tb\\n', '4'",
         "5\teditBox\ta\\tb\\n\t0\t4\t2\n6\ttexture\t\n8\tcheckBox\tsolid\n"},
        {"d.controls[0].id = 'x'", "0\teditBox\tsize\t0\t2\t2\n6\ttexture\t\n8\tcheckBox\tsolid\n"},
    };
    Instance o = Create();
    for (const auto &c : cases) {
        Eval(std::string("function tweak(d) ") + c.tweak + " end");
        EXPECT_EQ(NightjarControls(o), c.listed) << c.tweak;
    }
    // A null instance gives empty text, not a null pointer.
    EXPECT_STREQ(NightjarControls(nullptr), "");
}

// ---------------------------------------------------------------------------
// Value changes, redraw and the current object

TEST_F(Bridge, AValueChangeRedrawsTheCurrentObjectOnceWhenTheScriptAsks)
{
    // The number of redraw() calls made within one value change comes from the global redraws,
    // which each case sets.
    Connect(Probe({{"valueChanged", "function(self, id, v) change = id .. '=' .. v "
                                    "for i = 1, redraws do self:redraw() end end"}}));
    Instance a = Create(), b = Create();
    // Event 1 makes the object current and event 2 ends that; event 3 stands for the others, which
    // must leave OBJ_current alone.
    const auto notify = [&](Instance o, int32_t event) { EXPECT_EQ(Ops().fnNotify(o, event), 0); };
    // The value is always changed on a, but the redraw goes to whichever object is current: with b
    // current, b is redrawn, and with none current nothing is. Asking twice within one change
    // still gives a single call.
    const struct {
        const char *what;
        std::function<void()> before;
        int redraws;
        Instance current;                   // after the change
        std::vector<Instance> redrawn;      // fnObjectChanged(·, 12) calls
    } cases[] = {
        {"one redraw", [&] { notify(a, 1); }, 1, a, {a}},
        {"redraw asked twice", [&] { notify(a, 1); }, 2, a, {a}},
        {"no redraw asked", [&] { notify(a, 1); }, 0, a, {}},
        {"no current object", [] {}, 1, nullptr, {}},
        {"no longer current",
         [&] {
             notify(a, 1);
             notify(a, 2);
         },
         1, nullptr, {}},
        {"another object is current", [&] { notify(b, 1); }, 1, b, {b}},
        {"other events change nothing",
         [&] {
             notify(a, 1);
             notify(b, 3);
         },
         1, a, {a}},
        {"a redraw outside a value change is dropped",
         [&] {
             notify(a, 1);
             Bind("o", a);
             // This redraw comes from outside a value change. The change that follows asks for
             // none, so the empty list shows that the request was not kept and carried into it.
             Eval("o:redraw()");
         },
         0, a, {}},
        {"the current object destroyed",
         [&] {
             Instance c = Create();
             notify(c, 1);
             Destroy(c);
             EXPECT_EQ(OBJ_current, nullptr);
         },
         1, nullptr, {}},
    };
    for (const auto &c : cases) {
        // The current object outlives a case, so it is released here to give each case the same
        // start.
        if (OBJ_current) notify(OBJ_current, 2);
        c.before();
        // Cleared after before() has run, so only calls made during the value change itself are
        // compared.
        m_host.changed.clear();
        Eval("redraws = " + std::to_string(c.redraws));
        EXPECT_EQ(Ops().fnValueChanged(a, 7, 0.25), 256) << c.what;
        EXPECT_EQ(Eval("return change"), "7=0.25") << c.what;
        EXPECT_EQ(OBJ_current, c.current) << c.what;
        std::vector<std::pair<Instance, int32_t>> redrawn;
        for (Instance o : c.redrawn) redrawn.push_back({o, 12});
        EXPECT_EQ(m_host.changed, redrawn) << c.what;
    }
}

// ---------------------------------------------------------------------------
// Transforms and host handles

TEST_F(Bridge, EveryScriptCallSeesTheHostsCurrentTransforms)
{
    // A call gives one argument: the nine numbers go through locals.
    const char *const look = "function(self) local a, b, c, d, e, f, g, h, i = xf(self) "
                             "seen = format('%g %g %g %g %g %g %g %g %g', a, b, c, d, e, f, g, h, i) end";
    // The same function serves as every listed method; it ignores further arguments such as the
    // stream or the point, and writes what it sees of the transforms into the global seen.
    Connect(Probe({{"init", look},
                   {"load", look},
                   {"save", look},
                   {"getInside", look},
                   {"wireframe", look},
                   {"toPOV", look},
                   {"valueChanged", look}}));
    Instance o = Create();
    Place(o);
    double x = 0, y = 0, z = 0;
    int32_t inside = 0;
    const struct {
        const char *operation;
        std::function<void()> call;
    } operations[] = {
        {"fnInit", [&] { Ops().fnInit(o); }},
        {"fnLoad", [&] { Ops().fnLoad(o, HostRead, STREAM_ID, 0); }},
        {"fnSave", [&] { Ops().fnSave(o, HostWrite, STREAM_ID); }},
        {"fnGetStreamSize", [&] { Ops().fnGetStreamSize(o); }},
        {"fnGetInside", [&] { Ops().fnGetInside(o, &x, &y, &z, &inside, 0); }},
        {"fnBuildLazyWireframe", [&] { Ops().fnBuildLazyWireframe(o, OBJECT_ID, HostAddEdge); }},
        {"fnPrint", [&] { Ops().fnPrint(o, FILE_ID, "Obj1", HostOutput); }},
        {"fnValueChanged", [&] { Ops().fnValueChanged(o, 5, 1); }},
    };
    double k = 1;
    for (const auto &op : operations) {
        // Each operation gets numbers that were not used before: k = 1 gives 1 2 3 10 20 30 -1 -2
        // -3, and k = 2 gives 2 3 4 20 40 60 -2 -4 -6. An operation that skips the refresh would
        // show the numbers of the one before it.
        InHost(o).xforms = {k, k + 1, k + 2, 10 * k, 20 * k, 30 * k, -k, -2 * k, -3 * k};
        // Makes an operation that does not reach the script read as nil instead of an older text.
        Eval("seen = nil");
        op.call();
        char expected[128];
        std::snprintf(expected, sizeof expected, "%g %g %g %g %g %g %g %g %g", k, k + 1, k + 2, 10 * k, 20 * k,
                      30 * k, -k, -2 * k, -3 * k);
        EXPECT_EQ(Eval("return seen"), expected) << op.operation;
        k++;
    }
}

TEST_F(Bridge, TransformsAreWrittenOnlyIntoTablesTheScriptLeftInPlace)
{
    Connect(Probe());
    // It is all or nothing: with rotate replaced by text or removed, scale and translate keep
    // their defaults 1 and 0 although both tables are intact. In the last case scale.y is absent
    // and a normal store would call error, so a result of 3 needs a raw store.
    const struct {
        const char *tweak;
        bool placed;
        const char *read;
        const char *result;
    } cases[] = {
        {"", true, "return xf(o)", "2,3,4,10,20,30,-1,-2,-3"},
        {"", false, "return xf(o)", "1,1,1,0,0,0,0,0,0"},
        {"o.xforms = 5", true, "return o.xforms", "5"},
        {"o.xforms.rotate = 'r'", true, "return o.xforms.scale.x, o.xforms.rotate, o.xforms.translate.x", "1,r,0"},
        {"o.xforms.translate = nil", true, "return o.xforms.scale.x, o.xforms.rotate.x, o.xforms.translate",
         "1,0,nil"},
        {"o.xforms.scale.y = nil setmetatable(o.xforms.scale, {__newindex = error})", true, "return xf(o)",
         "2,3,4,10,20,30,-1,-2,-3"},  // raw stores: no script code runs
    };
    for (const auto &c : cases) {
        Instance o = Create();
        if (c.placed) Place(o);
        Bind("o", o);
        Eval(c.tweak);
        // fnInit is what triggers the write. The tweak has to come before it, and it must follow
        // Place for the host's values to be found.
        Ops().fnInit(o);
        EXPECT_EQ(Eval(c.read), c.result) << c.tweak;
        Destroy(o);
    }
}

// A script's tag methods are the script's: the core reads the methods it
// calls and writes the transforms with raw accesses, so an object whose
// tables have "gettable" and "settable" methods is called, stored into and
// exported as one without.
TEST_F(Bridge, TagMethodsOfTheScriptLeaveWhatTheCoreReadsAndWrites)
{
    Connect(Probe({{"toPOV", "function(self, p) p:write('sphere { 0, 1 }') end"}}));
    Instance o = Create();
    Place(o);
    Bind("o", o);
    // One tag is set on both the object and its scale table. An ordinary read of a method would
    // get the substitute function, which sets seen to 'read' and does nothing else, and an
    // ordinary store of a transform would set seen to 'written' and lose the number.
    Eval("local tg = newtag() settag(o.xforms.scale, tg) settag(o, tg) "
         "settagmethod(tg, 'gettable', function() return function() seen = 'read' end end) "
         "settagmethod(tg, 'settable', function() seen = 'written' end)");
    const std::string inits = Eval("return inits + 1");
    Ops().fnInit(o);
    EXPECT_EQ(Eval("return inits"), inits);  // the object's own init ran
    EXPECT_EQ(Print(o), (Pieces{"// ", "Obj1", "\n", "sphere { 0, 1 }", "\n"}));
    // The check needs raw reads itself, since o.xforms would run the gettable method and return a
    // function. That seen is still nil shows neither tag method ran during fnInit and Print.
    EXPECT_EQ(Eval("local s = rawgettable(rawgettable(o, 'xforms'), 'scale') "
                   "return rawgettable(s, 'x'), rawgettable(s, 'y'), rawgettable(s, 'z'), seen"),
              "2,3,4,nil");
}

TEST_F(Bridge, FailingHostServicesAreReportedAndTheScriptCallStillHappens)
{
    Connect(Probe());
    // Failing attributes leave the handle unknown. Failing transforms come after the handle was
    // found, so it is kept. A list that cannot be opened is passed over without a box. In all
    // three cases the script sees the default transforms.
    const struct {
        bool FakeHost::*fail;
        std::vector<std::string> boxes;
        bool handleFound;
    } cases[] = {
        {&FakeHost::failAttributes,
         {"error: error in OBJ_get_moray_handle (object at 246):\n\nscene->fnGetAttributes failed"}, false},
        {&FakeHost::failTransforms,
         {"error: error in OBJ_set_transforms (object at 269):\n\nscene->fnGetTransforms failed"}, true},
        {&FakeHost::failOpen, {}, false},
    };
    for (const auto &c : cases) {
        Instance o = Create();
        Place(o);
        // The flag is set for the one call only and cleared before the checks, so Destroy and the
        // following case meet a working host.
        m_host.*c.fail = true;
        const std::string inits = Eval("return inits + 1");
        Ops().fnInit(o);
        m_host.*c.fail = false;
        EXPECT_EQ(Boxes(), c.boxes);
        // The expected count was taken as inits + 1 before the call, so this shows that init ran
        // once in spite of the failure.
        EXPECT_EQ(Eval("return inits"), inits);
        EXPECT_EQ(Rec(o)->hostHandle != 0, c.handleFound);
        Bind("o", o);
        EXPECT_EQ(Eval("return xf(o)"), "1,1,1,0,0,0,0,0,0");
        EXPECT_EQ(m_host.openLists, 0);
        Destroy(o);
    }
}

TEST_F(Bridge, ObjectsThatAreNotOursAreSkipped)
{
    Connect(Probe());
    Instance o = Create();
    Instance stranger = reinterpret_cast<Instance>(0x12345678);  // another plug-in's, never to be touched
    Place(nullptr, MOVED, 3);
    // Placed with the kind of a plug-in object, so the kind alone does not tell it from ours. The
    // address points at nothing, so the search must compare it with the instances it knows and not
    // read through it.
    Place(stranger);
    const HostHandle ours = Place(o, {9, 9, 9, 0, 0, 0, 0, 0, 0});
    Ops().fnInit(o);
    EXPECT_EQ(Rec(o)->hostHandle, ours);
    Bind("o", o);
    EXPECT_EQ(Eval("return xf(o)"), "9,9,9,0,0,0,0,0,0");
    EXPECT_EQ(m_host.objectAttributeCalls, 1);
    // One query each for the host's object, the stranger and ours, which is last in the list. The
    // single call checked above is the one that asks about the instance itself.
    EXPECT_EQ(m_host.attributeCalls, 3);
}

// Objects join the end of the host's list one at a time, each touched at
// once (as a scene is loaded): the search starts where the last one found
// its record, so the list is not walked again from its start every time.
TEST_F(Bridge, ObjectsJoiningOneAtATimeCostAFewListItemsEach)
{
    Connect(Probe());
    constexpr int N = 300;
    for (int i = 0; i < 10; i++) Place(nullptr, MOVED, 3);
    std::vector<Instance> objects;
    m_host.listItemCalls = 0;
    m_host.attributeCalls = 0;
    for (int i = 0; i < N; i++) {
        objects.push_back(Create());
        const HostHandle handle = Place(objects.back());
        Ops().fnInit(objects.back());
        ASSERT_EQ(Rec(objects.back())->hostHandle, handle) << i;
    }
    // For 300 objects the limit is 610 items, where walking from the start each time would take
    // about 45000. The allowance is one item for the object, one for the end of the list and 10
    // for the host's objects in front.
    EXPECT_LE(m_host.listItemCalls, 2L * N + 10) << "not N*N/2";
    EXPECT_LE(m_host.attributeCalls, N + 10);
    // An object placed in front of the others is still found, by wrapping around.
    m_host.objects.insert(m_host.objects.begin(), m_host.objects.back());
    // The insert and this pop_back together move the last object to the front. All the others
    // shift by one, so a remembered index no longer names the same object.
    m_host.objects.pop_back();
    objects.push_back(Create());
    const HostHandle front = Place(objects.back());
    // The new object goes to the front too, ahead of where the last search stopped. Going on to
    // the end of the list would miss it.
    m_host.objects.insert(m_host.objects.begin(), m_host.objects.back());
    m_host.objects.pop_back();
    Ops().fnInit(objects.back());
    EXPECT_EQ(Rec(objects.back())->hostHandle, front);
    for (Instance o : objects) Destroy(o);
}

TEST_F(Bridge, TouchingEveryObjectOnceQueriesEachHostObjectAboutOnce)
{
    Connect(Probe());
    constexpr int N = 200;
    std::vector<int> forward(N);
    for (int i = 0; i < N; i++) forward[i] = i;
    std::vector<int> reverse(forward.rbegin(), forward.rend());
    std::vector<int> shuffled = forward;
    // The fixed seed gives the same order in each run, so a failure here can be repeated.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(1));
    const struct {
        const char *what;
        const std::vector<int> &order;
    } orders[] = {{"list order", forward}, {"reverse order", reverse}, {"random order", shuffled}};
    // Alone in the list, then behind as many objects of the host's own kinds.
    for (int hostObjects : {0, N})
        for (const auto &order : orders) {
            const std::string what = order.what + std::string(" behind ") + std::to_string(hostObjects);
            // Drops the host's own objects of the round before; those of the plug-in went with
            // Destroy at the end of it.
            m_host.objects.clear();
            m_host.nextHandle = 100;  // handles of destroyed objects come again
            for (int i = 0; i < hostObjects; i++) Place(nullptr, MOVED, 3);
            std::vector<Instance> objects;
            std::vector<HostHandle> handles;
            for (int i = 0; i < N; i++) {
                objects.push_back(Create());
                // The index is stored as scale.x, which ties the transforms to the object: object
                // 100 must read 100 below, and a handle mixed up with a neighbour's would give
                // another number.
                handles.push_back(Place(objects.back(), {double(i), 1, 1, 0, 0, 0, 0, 0, 0}));
            }
            m_host.attributeCalls = 0;
            // This counter runs on across rounds, so its difference is compared with the host's
            // count, which was reset just above.
            const long before = HDL_attribute_calls;
            for (int i : order.order) Ops().fnInit(objects[i]);
            // With 200 objects the limit is 200 alone and 400 behind the host's own, in whatever
            // order they are touched. What a search learns about other objects on its way must
            // therefore be kept for them.
            EXPECT_LE(m_host.attributeCalls, N + hostObjects) << what;
            EXPECT_EQ(HDL_attribute_calls - before, m_host.attributeCalls) << what;
            for (int i = 0; i < N; i++) ASSERT_EQ(Rec(objects[i])->hostHandle, handles[i]) << what << " #" << i;
            Bind("o", objects[N / 2]);
            EXPECT_EQ(Eval("return o.xforms.scale.x"), std::to_string(N / 2)) << what;

            // Once known, a handle costs no further enumeration.
            const int opened = m_host.openCalls;
            for (int i : order.order) Ops().fnInit(objects[i]);
            EXPECT_EQ(m_host.openCalls, opened) << what;
            // Destroyed within the round because the next one gives out the same handles again: a
            // handle remembered for a destroyed object would then name a different one.
            for (Instance o : objects) Destroy(o);
        }
}

// ---------------------------------------------------------------------------
// Toolbar bitmap and panel template

// The bitmap's pixels as 0xRRGGBB, top row first.
std::vector<uint32_t> Pixels(HBITMAP bitmap)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 16;
    // A negative height asks for the rows from top to bottom. With a positive one row 0 would be
    // the lowest, and the tests index pixels as 16 * y + x from the top.
    info.bmiHeader.biHeight = -16;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> pixels(256);
    HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, bitmap, 0, 16, pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(rows, 16);
    // At 32 bits per pixel the highest byte holds no colour and need not be zero, so it is masked
    // off before comparing.
    for (uint32_t &p : pixels) p &= 0xFFFFFF;
    return pixels;
}

TEST_F(Bridge, TheToolbarBitmapShowsTheIconsPaletteIndexes)
{
    Connect(Probe());
    static const uint32_t palette[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                         0x808000, 0xC0C0C0, 0x808080, 0x0000FF, 0x00FF00, 0x00FFFF,
                                         0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    // A lone 'F' colours the pixel at x = 1 and leaves x = 0 at index 0, while the number 12 is
    // read as text and gives 1 and 2. Digits that are absent count as 0, as do an empty or nil
    // icon, and those beyond the 256 pixels are ignored.
    const struct {
        const char *icon;
        std::function<int(int x, int y)> index;
    } cases[] = {
        {"strrep('0123456789ABCDEF', 16)", [](int x, int) { return x; }},
        {"''", [](int, int) { return 0; }},
        {"nil", [](int, int) { return 0; }},
        {"'F'", [](int x, int y) { return x == 1 && y == 0 ? 15 : 0; }},
        {"12", [](int x, int y) { return y == 0 && x < 2 ? x + 1 : 0; }},
        {"strrep('E', 256) .. 'FFFF'", [](int, int) { return 14; }},
    };
    for (const auto &c : cases) {
        Eval(std::string("icon = ") + c.icon);
        // The icon is changed after Connect, so each call has to ask the script again; a bitmap or
        // text kept from an earlier call would fail here.
        HBITMAP bitmap = static_cast<HBITMAP>(Ops().fnGetBitmap());
        ASSERT_NE(bitmap, nullptr) << c.icon;
        BITMAP size = {};
        GetObjectA(bitmap, sizeof size, &size);
        EXPECT_EQ(size.bmWidth, 16);
        EXPECT_EQ(size.bmHeight, 16);
        const std::vector<uint32_t> pixels = Pixels(bitmap);
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++)
                ASSERT_EQ(pixels[16 * y + x], palette[c.index(x, y)]) << c.icon << " at " << x << "," << y;
        // The bitmap belongs to the caller, so the test frees it after reading its pixels.
        DeleteObject(bitmap);
    }
}

TEST_F(Bridge, ThePanelTemplateIsThereBeforeAnyObjectIsCreated)
{
    Connect(Probe({{"getDialog", "function(self, d) dialogs = (dialogs or 0) + 1 d:addEditBox('size') end"}}));
    // Asked for before Create, as the title says, so the type has to get its panel without a
    // living object of the test's.
    const auto *head = static_cast<const DLGTEMPLATE *>(Ops().fnGetDialog());
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->style, 0x40C00400u);
    EXPECT_EQ(head->cdit, 3);  // the fixed first item, the edit box's label and field
    EXPECT_EQ(head->cy, 20);
    EXPECT_EQ(Eval("return inits, dialogs"), "1,1");  // a temporary object described the panel
    Create();
    // Creating an object adds one init but no getDialog call: the description made for the
    // template is used again.
    EXPECT_EQ(Eval("return inits, dialogs"), "2,1");
    head = static_cast<const DLGTEMPLATE *>(Ops().fnGetDialog());
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->cdit, 3);
}

// ---------------------------------------------------------------------------
// What a script can break

TEST_F(Bridge, AuxiliaryInstancesKeptAfterTheCallCannotReachTheHost)
{
    // Each method uses its helper object once, then keeps it in the global kept and a copy of it
    // in copied, so both can be tried after the operation has returned.
    Connect(Probe({{"save", "function(self, s) s:writeInt(3) kept = s copied = instantiate(s) end"},
                   {"load", "function(self, s) s:readInt() kept = s copied = instantiate(s) end"},
                   {"toPOV", "function(self, p) p:write('box') kept = p copied = instantiate(p) end"},
                   {"wireframe", "function(self, w) w:line() kept = w copied = instantiate(w) end"}}));
    Instance o = Create();
    Place(o);
    // Sums what the four callbacks change, so one number shows whether a host function was
    // reached, whichever it was.
    const auto traffic = [&] {
        return m_host.stored.size() + m_host.readAt + m_host.output.size() + m_host.segments.size();
    };
    // After the operation the kept instance no longer has its callback field, hence "has no". The
    // copy still carries the field's value and is refused with another message, tested further
    // down.
    const struct {
        const char *operation;
        std::function<void()> call;
        const char *late;
        const char *error;
    } cases[] = {
        {"fnSave", [&] { Ops().fnSave(o, HostWrite, STREAM_ID); }, "kept:writeInt(4)",
         "writeInt: the object has no streamIO"},
        {"fnLoad", [&] { Ops().fnLoad(o, HostRead, STREAM_ID, 0); }, "kept:readInt()",
         "readInt: the object has no streamIO"},
        {"fnPrint", [&] { Ops().fnPrint(o, FILE_ID, "Obj1", HostOutput); }, "kept:write('late')",
         "write: the object has no output"},
        {"fnBuildLazyWireframe", [&] { Ops().fnBuildLazyWireframe(o, OBJECT_ID, HostAddEdge); }, "kept:line()",
         "line: the object has no addVertexEdge"},
    };
    for (const auto &c : cases) {
        // The load reads an int, so 4 bytes have to be there. They are set before the first
        // measurement and do not count as traffic.
        m_host.stored.assign(4, 0);  // something for the load to read
        m_host.readAt = 0;
        m_host.output.clear();
        m_host.segments.clear();
        const size_t before = traffic();
        c.call();
        EXPECT_GT(traffic(), before) << c.operation << ": the callback works during the call";
        const size_t after = traffic();
        EXPECT_EQ(Eval(c.late), "<error>") << c.operation;
        EXPECT_EQ(traffic(), after) << c.operation;
        const std::vector<std::string> boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u) << c.operation;
        EXPECT_EQ(boxes[0].rfind("Lua error: ", 0), 0u) << boxes[0];
        EXPECT_NE(boxes[0].find(c.error), std::string::npos) << boxes[0];
        // A copy made during the call still holds the callback, which is no longer valid.
        const std::string late = std::string(c.late).replace(0, 4, "copied");
        EXPECT_EQ(Eval(late), "<error>") << c.operation;
        EXPECT_EQ(traffic(), after) << c.operation;
        const std::vector<std::string> copyBoxes = Boxes();
        ASSERT_EQ(copyBoxes.size(), 1u) << c.operation;
        EXPECT_NE(copyBoxes[0].find("is no longer valid"), std::string::npos) << copyBoxes[0];
    }
}

// A native method reaches only the callback of its own kind, bound to the
// instance handed out for this operation: calling it on another kind's
// instance, or on a table holding another instance's callback fields,
// raises an error and calls no host function; changing the bound instance's
// own fields changes nothing it reaches.
TEST_F(Bridge, NativeMethodsReachOnlyTheirOwnBoundCallback)
{
    Connect(Probe({{"save", "function(self, s) run(s) end"},
                   {"load", "function(self, s) run(s) end"},
                   {"toPOV", "function(self, p) run(p) end"},
                   {"wireframe", "function(self, w) run(w) end"}}));
    Instance o = Create();
    Place(o);
    m_host.stored.assign(8, 7);
    // The operations are named variables because the cases hold references to them, and the loop
    // compares addresses to recognise a save.
    const std::function<void()> save = [&] { Ops().fnSave(o, HostWrite, STREAM_ID); };
    const std::function<void()> load = [&] {
        m_host.readAt = 0;
        Ops().fnLoad(o, HostRead, STREAM_ID, 0);
    };
    const std::function<void()> print = [&] { Ops().fnPrint(o, FILE_ID, "Obj1", HostOutput); };
    const std::function<void()> draw = [&] { Ops().fnBuildLazyWireframe(o, OBJECT_ID, HostAddEdge); };
    const struct {
        const std::function<void()> &operation;
        const char *body;
        const char *error;  // null: the call works
        // The counts expected afterwards. A print whose script fails still has the 3 pieces of its
        // comment line, and one that writes has 5, with the text and the closing line break. The
        // column written is compared for saves only; for the other operations stored must keep its
        // 8 bytes.
        size_t written, read, pieces, segments;
    } cases[] = {
        // Another kind's method on the bound instance.
        {load, "OutputStream.writeString(x, 'ab')",
         "writeString: the object is an InputStream; writeString is a method of OutputStream", 0, 0, 0, 0},
        {save, "InputStream.readString(x)",
         "readString: the object is an OutputStream; readString is a method of InputStream", 0, 0, 0, 0},
        {print, "Wireframe.line(x)", "line: the object is a Pov; line is a method of Wireframe", 8, 0, 3, 0},
        {draw, "Pov.write(x, 'box')", "write: the object is a Wireframe; write is a method of Pov", 8, 0, 0, 0},
        {print, "InputStream.readInt(x)", "readInt: the object is a Pov; readInt is a method of InputStream", 8, 0,
         3, 0},
        // The callback fields moved into another instance, or relabelled as another kind's.
        {print, "local w = new('Wireframe') w.addVertexEdge, w.objectID = x.output, x.fileID w:line()",
         "line: the host's addVertexEdge is no longer valid", 8, 0, 3, 0},
        {save, "local o = new('OutputStream') o.streamIO, o.streamID = x.streamIO, x.streamID o:writeInt(1)",
         "writeInt: the host's streamIO is no longer valid", 0, 0, 0, 0},
        {load, "local o = new('OutputStream') o.streamIO, o.streamID = x.streamIO, x.streamID o:writeInt(1)",
         "writeInt: the host's streamIO is no longer valid", 0, 0, 0, 0},
        {save, "local w = new('Wireframe') w.addVertexEdge, w.objectID = x.streamIO, x.streamID w:line()",
         "line: the host's addVertexEdge is no longer valid", 0, 0, 0, 0},
        {print, "local o = new('OutputStream') o.streamIO, o.streamID = x.output, x.fileID o:writeString('ab')",
         "writeString: the host's streamIO is no longer valid", 8, 0, 3, 0},
        {draw, "local p = new('Pov') p.output, p.fileID = x.addVertexEdge, x.objectID p:write('box')",
         "write: the host's output is no longer valid", 8, 0, 0, 0},
        {print, "local w = new('Wireframe') w.addVertexEdge, w.objectID = x.output, x.fileID w:line(0, 0, 0, 1, 1, 1)",
         "line: the host's addVertexEdge is no longer valid", 8, 0, 3, 0},
        // The bound instance's own fields are not where its callback comes from.
        {print, "x.output, x.fileID = nil, 12345 x:write('still')", nullptr, 8, 0, 5, 0},
        {draw, "x.addVertexEdge = nil x:line()", nullptr, 8, 0, 0, 1},
        {save, "x.streamIO, x.streamID = nil, nil x:writeInt(1)", nullptr, 4, 0, 0, 0},
        {load, "x.streamIO = 5 x:readInt()", nullptr, 8, 4, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        Eval(std::string("function run(x) ") + c.body + " end");
        m_host.stored.assign(8, 7);
        m_host.readAt = 0;
        m_host.output.clear();
        m_host.segments.clear();
        const bool saving = &c.operation == &save;
        // A save starts with nothing stored, so the size afterwards is what it wrote; the other
        // operations keep the 8 bytes, which the load needs.
        if (saving) m_host.stored.clear();
        c.operation();
        EXPECT_EQ(m_host.stored.size(), saving ? c.written : 8u);
        EXPECT_EQ(m_host.readAt, c.read);
        EXPECT_EQ(m_host.output.size(), c.pieces);
        EXPECT_EQ(m_host.segments.size(), c.segments);
        ExpectBox(c.error);
    }
}

// The host lays out its file on the size fnGetStreamSize announced, so
// fnSave hands over exactly that many bytes: a save that writes more when
// not counting is cut, one that writes less is completed with zero bytes,
// and the difference is reported; a save whose argument error stops both
// runs at the same point gives the same size in both.
TEST_F(Bridge, SaveHandsOverExactlyTheAnnouncedSize)
{
    Connect(Probe({{"save", "function(self, s) saving(s) end"}}));
    // getCount exists on the counting stream but not on the saving one, which lets a script act
    // differently in the two runs. In the second case 4 bytes are counted and 8 written, so the
    // first 4, the int 9, remain. In the third 4 + 1 are counted and 1 written, so 4 zero bytes
    // follow the 2.
    const struct {
        const char *body;
        int32_t size;
        std::vector<uint8_t> stored;
        std::vector<std::string> boxes;
    } cases[] = {
        {"s:writeInt(5)", 4, {5, 0, 0, 0}, {}},
        {"if not s.getCount then s:writeInt(9) end s:writeInt(1)", 4, {9, 0, 0, 0},
         {"Lua error: save wrote 8 bytes, but the size counted before the save was 4 bytes: the stored data was "
          "cut to 4 bytes (a save must write the same values every time it runs)"}},
        {"if s.getCount then s:writeInt(1) end s:writeByte(2)", 5, {2, 0, 0, 0, 0},
         {"Lua error: save wrote 1 bytes, but the size counted before the save was 5 bytes: the stored data was "
          "completed with zero bytes to 5 bytes (a save must write the same values every time it runs)"}},
        {"s:writeByte(3) s:writeDouble(nil)", 1, {3},
         {"Lua error: test:1: bad argument #1 to 'writeDouble' (number expected, got nil)",
          "Lua error: test:1: bad argument #1 to 'writeDouble' (number expected, got nil)"}},
    };
    Instance o = Create();
    Place(o);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        Eval(std::string("function saving(s) ") + c.body + " end");
        m_host.stored.clear();
        // Called before fnSave, as the host does. In the last case two boxes are expected, one
        // from the counting run and one from the save.
        EXPECT_EQ(Ops().fnGetStreamSize(o), c.size);
        Ops().fnSave(o, HostWrite, STREAM_ID);
        EXPECT_EQ(m_host.stored, c.stored);
        EXPECT_EQ(Boxes(), c.boxes);
    }
}

TEST_F(Bridge, AScriptErrorIsReportedOnceAndTheOperationReturnsItsDefault)
{
    // Builds a method that raises its error when the global failing holds its name and otherwise
    // runs the body. Level 0 keeps the script position out of the message, so the box text can be
    // compared whole.
    const auto failing = [](const char *method, const char *arguments, const char *body) {
        return std::string("function(self") + arguments + ") if failing == '" + method + "' then error('" + method +
               " failed', 0) end " + body + " end";
    };
    Connect(ObjectClass("Probe", "", "",
                        {{"getProperties", failing("getProperties", "", "return 'P', '1', 'FF'")},
                         {"init", failing("init", "", "")},
                         {"load", failing("load", ", s", "s:readInt()")},
                         {"save", failing("save", ", s", "s:writeInt(1)")},
                         {"getInside", failing("getInside", ", x, y, z", "return 1")},
                         {"wireframe", failing("wireframe", ", w", "w:line()")},
                         {"toPOV", failing("toPOV", ", p", "p:write('box')")},
                         {"getDialog", failing("getDialog", ", d", "d:addEditBox('size') d:addTexture('T')")},
                         {"valueChanged", failing("valueChanged", ", id, v", "")}}));
    // Made while failing is still nil, so the object that the cases share is complete.
    Instance o = Create();
    Place(o);
    const auto number = [](int32_t v) { return std::to_string(v); };
    const struct {
        const char *operation;
        std::function<std::string()> call;
        const char *normal;
        // What the operation gives when the script works and when it fails. fnCreate returns a
        // record even though init raised, fnPrint keeps its comment line, and fnValueChanged gives
        // 256 both times, so in these cases the box is what tells the failure.
        const char *failed;
        const char *method;
    } cases[] = {
        {"fnCreate", [&] { return std::string(Create() ? "record" : "null"); }, "record", "record", "init"},
        {"fnInit",
         [&] {
             Ops().fnInit(o);
             return std::string();
         },
         "", "", "init"},
        {"fnLoad",
         [&] {
             // The loop empties stored before each run, so the load's data is put back here. Its
             // result is the read position: 4 after the int, 0 when the error came first.
             m_host.stored.assign(4, 0);
             Ops().fnLoad(o, HostRead, STREAM_ID, 0);
             return number(m_host.readAt);
         },
         "4", "0", "load"},
        {"fnSave",
         [&] {
             Ops().fnSave(o, HostWrite, STREAM_ID);
             return number(m_host.stored.size());
         },
         "4", "0", "save"},
        {"fnGetStreamSize", [&] { return number(Ops().fnGetStreamSize(o)); }, "4", "0", "save"},
        {"fnGetInside", [&] { return number(Inside(o)); }, "-1", "0", "getInside"},
        {"fnBuildLazyWireframe",
         [&] {
             Ops().fnBuildLazyWireframe(o, OBJECT_ID, HostAddEdge);
             return number(m_host.segments.size());
         },
         "1", "0", "wireframe"},
        {"fnPrint",
         [&] {
             std::string text;
             for (const std::string &piece : Print(o)) text += piece;
             return text;
         },
         "// Obj1\nbox\n", "// Obj1\n", "toPOV"},
        {"fnGetTextureName",
         [&] {
             char name[64] = {};
             return number(Ops().fnGetTextureName(o, 0, name));
         },
         "0", "-30", "getDialog"},
        {"fnGetControlInfo",
         [&] {
             ControlInfoRecord info;
             return number(Ops().fnGetControlInfo(o, 5, &info));
         },
         "1", "0", "getDialog"},
        {"fnValueChanged", [&] { return number(Ops().fnValueChanged(o, 5, 1)); }, "256", "256", "valueChanged"},
        {"fnGetBitmap",
         [&] {
             HBITMAP bitmap = static_cast<HBITMAP>(Ops().fnGetBitmap());
             // The first pixel decides: the icon 'FF' makes it index 15, white, which is 0xFFFFFF
             // or 16777215, and a failed getProperties gives a bitmap whose first pixel is black.
             const std::string result = bitmap ? number(Pixels(bitmap)[0]) : "no bitmap";
             DeleteObject(bitmap);
             return result;
         },
         "16777215", "0", "getProperties"},
    };
    for (const auto &c : cases) {
        for (bool fail : {false, true}) {
            m_host.stored.clear();
            m_host.readAt = 0;
            m_host.segments.clear();
            Eval(std::string("failing = ") + (fail ? "'" + std::string(c.method) + "'" : "nil"));
            // The height of the Lua stack has to be the same after the call, in the failing run
            // too. An error path that leaves a value behind would let the stack grow with each
            // failure.
            const int top = lua_gettop(LUA_state);
            EXPECT_EQ(c.call(), fail ? c.failed : c.normal) << c.operation << (fail ? " failing" : "");
            EXPECT_EQ(lua_gettop(LUA_state), top) << c.operation;
            // Exactly one box is expected, so an error must not be reported again on its way out
            // through the bridge.
            const std::vector<std::string> expected = {std::string("Lua error: ") + c.method + " failed"};
            EXPECT_EQ(Boxes(), fail ? expected : std::vector<std::string>{}) << c.operation;
        }
    }
}

}  // namespace
