// Compiled only to compare declarations: javac's headers and ours declare the
// same C functions, so any difference in a native's signature is an error.

#include "com_vestrel_file_FileAgentWin.h"
#include "com_vestrel_orvane_Brewhall.h"
#include "orvane/jni/javaenv/BrewhallNatives.h"
#include "orvane/jni/recentfiles/BacktrailNatives.h"

#ifdef FLAREPOST_PATH
#include "com_vestrel_tomcat_service_http_Glintcall.h"
#include "com_vestrel_xmlrpc_FlarepostThrower.h"
#include "orvane/jni/notifier/GlintcallNatives.h"
#include "orvane/jni/signal/FlarepostNatives.h"
#endif
