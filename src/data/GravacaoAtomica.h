#pragma once

// The checked whole-file writing lives with the platform, whose label reports
// write files too; this name stays for the layers above.
#include "platform/GravacaoAtomica.h"
