#include "core/common/AppContext.h"

#include <QtGlobal>

#include <cstdlib>

void AppContext::missing(const char *name)
{
    qFatal("AppContext: %s asked for but never installed", name);
    std::abort();
}
