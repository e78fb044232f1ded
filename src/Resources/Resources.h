#pragma once

#include "platform/Picture.h"

#include <QString>

#include <memory>

namespace platform {
class Sound;
}

// The assets of the application bundle, each loaded at its first use and kept for the run.
// A picture that failed to load is tried again at its next use; the sound and the help texts are
// tried once per run.
namespace Resources {

// The bundle's "Resources" folder: beside the folder that holds the executable.
QString Folder();

std::shared_ptr<platform::Sound> lock();

platform::Picture page_add();
platform::Picture page_edit();
platform::Picture page_delete();
platform::Picture help();
platform::Picture database_refresh();
platform::Picture database_save();
platform::Picture table_import();
platform::Picture world();
platform::Picture thequitbutton();
platform::Picture lock_go();
platform::Picture export_excel();
platform::Picture didyouknow();
platform::Picture change_password();
platform::Picture TESSARYSCREEN();
platform::Picture TessarySMALL();
platform::Picture cbticked();
platform::Picture cbunticked();
platform::Picture tip1();
platform::Picture tip2();
platform::Picture tip3();
platform::Picture tip4();
platform::Picture tip5();
platform::Picture tip6();
platform::Picture tip7();
platform::Picture tip8();
platform::Picture tip9();
platform::Picture tip10();
platform::Picture tip11();
platform::Picture tip12();
platform::Picture tip13();
platform::Picture tip14();
platform::Picture tip15();
platform::Picture tip16();
platform::Picture tip17();

} // namespace Resources
