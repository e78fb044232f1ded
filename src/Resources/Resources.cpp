/*
 * Finds the bundle's Resources folder from the executable's path and serves the pictures and lock
 * sound kept there, each held in a function-local static of its own accessor. Picture accessors go
 * through cached, which loads only while the held picture is empty, so a failed load is tried
 * again at the next call. The sound keeps a separate loaded flag and is tried once per run. Folder
 * is worked out afresh on every call, and every load depends on it.
 */
#include "Resources.h"

#include "platform/Application.h"
#include "platform/Sound.h"

#include <QDir>
#include <QFileInfo>

namespace Resources {

namespace {

// pic is the calling accessor's static. The !pic test uses Picture's boolean conversion, so
// LoadPicture runs only while the picture is empty. Once a load succeeds, later calls return the
// held picture without touching the disk.
platform::Picture cached(platform::Picture &pic, const char *file) {
    if (!pic)
        pic = platform::LoadPicture(QDir(Folder()).filePath(QString::fromLatin1(file)));
    return pic;
}

} // namespace

// Example: an executable at /opt/app/bin/tessary gives absoluteDir /opt/app/bin, cdUp moves to
// /opt/app, and the result is /opt/app/Resources. The result of cdUp is not checked, so if it
// fails the path is built beside the executable instead.
QString Folder() {
    const QFileInfo executable(platform::Application::Instance()->ExecutableFile());
    QDir bundle = executable.absoluteDir();
    bundle.cdUp();
    return bundle.filePath(QStringLiteral("Resources"));
}

// loaded is set before anything is tried, so a missing folder or a failed Sound::Open leaves
// permaSound null for the whole run. Callers must test the returned pointer before playing it.
std::shared_ptr<platform::Sound> lock() {
    static bool loaded = false;
    static std::shared_ptr<platform::Sound> permaSound;
    if (!loaded) {
        loaded = true;
        // Sound::Open is called only when the folder exists; otherwise the sound is left null
        // without an attempt to open the file.
        if (QFileInfo(Folder()).isDir())
            permaSound = platform::Sound::Open(QDir(Folder()).filePath(QStringLiteral("lock.mp3")));
    }
    return permaSound;
}

// clang-format off
platform::Picture page_add() { static platform::Picture pic; return cached(pic, "page_add.png"); }
// Each accessor owns a separate static, so the files are cached independently. Names are relative
// to Folder, and some differ from their accessor: TESSARYSCREEN, for one, loads
// TESSARY-SCREEN.png.
platform::Picture page_edit() { static platform::Picture pic; return cached(pic, "page_edit.png"); }
platform::Picture page_delete() { static platform::Picture pic; return cached(pic, "page_delete.png"); }
platform::Picture help() { static platform::Picture pic; return cached(pic, "help.png"); }
platform::Picture database_refresh() { static platform::Picture pic; return cached(pic, "database_refresh.png"); }
platform::Picture database_save() { static platform::Picture pic; return cached(pic, "database_save.png"); }
platform::Picture table_import() { static platform::Picture pic; return cached(pic, "table_import.png"); }
platform::Picture world() { static platform::Picture pic; return cached(pic, "world.png"); }
platform::Picture thequitbutton() { static platform::Picture pic; return cached(pic, "thequitbutton.png"); }
platform::Picture lock_go() { static platform::Picture pic; return cached(pic, "lock_go.png"); }
platform::Picture export_excel() { static platform::Picture pic; return cached(pic, "export_excel.png"); }
platform::Picture didyouknow() { static platform::Picture pic; return cached(pic, "didyouknow.jpg"); }
platform::Picture change_password() { static platform::Picture pic; return cached(pic, "change_password.png"); }
platform::Picture TESSARYSCREEN() { static platform::Picture pic; return cached(pic, "TESSARY-SCREEN.png"); }
platform::Picture TessarySMALL() { static platform::Picture pic; return cached(pic, "Tessary-SMALL.png"); }
platform::Picture cbticked() { static platform::Picture pic; return cached(pic, "cb-ticked.png"); }
platform::Picture cbunticked() { static platform::Picture pic; return cached(pic, "cb-unticked.png"); }
// The tip pictures are GIF files numbered 1 to 17; each is loaded only when its own accessor is
// first called.
platform::Picture tip1() { static platform::Picture pic; return cached(pic, "tip1.gif"); }
platform::Picture tip2() { static platform::Picture pic; return cached(pic, "tip2.gif"); }
platform::Picture tip3() { static platform::Picture pic; return cached(pic, "tip3.gif"); }
platform::Picture tip4() { static platform::Picture pic; return cached(pic, "tip4.gif"); }
platform::Picture tip5() { static platform::Picture pic; return cached(pic, "tip5.gif"); }
platform::Picture tip6() { static platform::Picture pic; return cached(pic, "tip6.gif"); }
platform::Picture tip7() { static platform::Picture pic; return cached(pic, "tip7.gif"); }
platform::Picture tip8() { static platform::Picture pic; return cached(pic, "tip8.gif"); }
platform::Picture tip9() { static platform::Picture pic; return cached(pic, "tip9.gif"); }
platform::Picture tip10() { static platform::Picture pic; return cached(pic, "tip10.gif"); }
platform::Picture tip11() { static platform::Picture pic; return cached(pic, "tip11.gif"); }
platform::Picture tip12() { static platform::Picture pic; return cached(pic, "tip12.gif"); }
platform::Picture tip13() { static platform::Picture pic; return cached(pic, "tip13.gif"); }
platform::Picture tip14() { static platform::Picture pic; return cached(pic, "tip14.gif"); }
platform::Picture tip15() { static platform::Picture pic; return cached(pic, "tip15.gif"); }
platform::Picture tip16() { static platform::Picture pic; return cached(pic, "tip16.gif"); }
platform::Picture tip17() { static platform::Picture pic; return cached(pic, "tip17.gif"); }
// clang-format on

} // namespace Resources
