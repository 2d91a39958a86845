// What plughost's tests share: the folders beside the test program, the test
// plug-in's call log, and commands run in-process.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host_log.h"
#include "host_services.h"
#include "plugin_library.h"
#include "scene.h"

// A folder beside the test program: "plugins", "plugins-mixed", "scratch".
std::string TestFolder(const std::string &name);
// A file in the scratch folder (created on first use).
std::string ScratchFile(const std::string &name);
void WriteText(const std::string &path, const std::string &text);
std::string ReadText(const std::string &path);
bool FileExists(const std::string &path);
// Whether a file matches the pattern (* and ?, in its name).
bool AnyFile(const std::string &pattern);
void RemoveFile(const std::string &path);

// The test plug-in stays loaded for the whole test run, so that its log
// outlives each command's own load and unload of it.
std::string PluginLog();
void ResetPluginLog();

struct CCommandResult {
    int m_code = 0;
    std::string m_out, m_err;
};
// Runs a plughost command on the test plug-in's folder (unless the
// arguments name another one).
CCommandResult RunCommand(std::vector<std::string> args);

// How often text occurs in a text.
size_t Count(const std::string &text, const std::string &what);
// Each piece occurs in the text, after the one before it.
void ExpectInOrder(const std::string &text, const std::vector<std::string> &pieces);

// The test plug-in's folder loaded afresh for each test, with the host's
// records and the plug-in's log cleared; warnings are collected in m_err.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetPluginLog();
        g_log.Reset();
        g_host.Reset();
        g_log.m_err = &m_err;
        g_host.m_hasBrowseAnswer = false;
        m_plugins.LoadFolder(TestFolder("plugins"), g_host);
    }
    void TearDown() override { g_log.m_err = nullptr; }

    const CObjectType &Type(const std::string &name) const { return m_plugins.FindType(name, ""); }
    // A new object (fnCreate, fnInit) with the prototype's name and transforms.
    CSceneObject &AddNew(CScene &scene, const std::string &type, const CSceneObject &prototype = CSceneObject())
    {
        CSceneObject &object = scene.AddObject(Type(type), prototype);
        scene.InitObject(object);
        scene.SetDeclare(object, prototype.m_declare);
        return object;
    }

    CPluginSet m_plugins;
    std::ostringstream m_err;
};
