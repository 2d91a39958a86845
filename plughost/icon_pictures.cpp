/*
 * Fetches each object type's toolbar bitmap, enlarges it and writes it as a PNG file, with one
 * line of report per type. The bitmap belongs to this code once fetched, so it is deleted as soon
 * as the enlarged picture is made. A type without a picture is reported and the loop goes on,
 * while a folder that cannot be made ends the command with CHostError.
 */
#include "icon_pictures.h"

#include <windows.h>

#include <ostream>

#include "files.h"
#include "host_error.h"
#include "plugin_library.h"
#include "scene.h"
#include "window_picture.h"

namespace {

// The type's toolbar bitmap, which the caller deletes; null when it has none.
HBITMAP bitmap_of(const CObjectType &type)
{
    const ObjectTypeBlock &block = *type.m_block;
    if (block.fnGetBitmap) {
        // Named so that it lives until fnGetBitmap has returned; an unnamed temporary would be
        // gone before the call.
        CPluginCall call("fnGetBitmap", nullptr, &type);
        return static_cast<HBITMAP>(block.fnGetBitmap());
    }
    if (block.bitmapId <= 0 || !type.m_library->Module()) return nullptr;
    return LoadBitmapA(static_cast<HMODULE>(type.m_library->Module()), MAKEINTRESOURCEA(block.bitmapId));
}

// A file name made of the type's name: what cannot be in one becomes '_'.
std::string file_name(const std::string &name)
{
    std::string file;
    for (char c : name) file += std::string("<>:\"/\\|?* ").find(c) == std::string::npos && c >= 32 ? c : '_';
    return file.empty() ? "type" : file;
}

}  // namespace

void CIconPictures::Write(const CPluginSet &plugins, const std::string &folder, std::ostream &out)
{
    // CreateDirectoryA makes one level only, so the parent folder must exist.
    if (!CFiles::IsFolder(folder) && !CreateDirectoryA(CFiles::FromStartFolder(folder).c_str(), nullptr))
        throw CHostError("--icons " + folder + ": the folder cannot be made (error " + std::to_string(GetLastError()) + ")");
    for (const CObjectType *type : plugins.Types()) {
        HBITMAP bitmap = bitmap_of(*type);
        const CWindowPicture picture = CWindowPicture::OfBitmap(bitmap, SCALE);
        if (bitmap) DeleteObject(bitmap);
        const std::string what = "icons: " + type->m_name + " (" + type->m_library->FileName() + ")";
        if (picture.Empty()) {
            out << what << ": no toolbar picture (" << (type->m_block->fnGetBitmap ? "fnGetBitmap gave none" :
                   "no bitmap resource " + std::to_string(type->m_block->bitmapId)) << ")\n";
            continue;
        }
        // The id keeps files apart when names turn out equal: "A B" and "A_B" both become "A_B".
        const std::string path = folder + "/" + file_name(type->m_name) + "-" + type->IdText() + ".png";
        picture.Write(path);
        out << what << ": wrote " << path << " (" << picture.Width() / SCALE << " x " << picture.Height() / SCALE
            << ", drawn " << SCALE << " times larger)\n";
    }
}
