#pragma once

#include "core/common/PictureMask.h"

#include <QString>

// The masks of the masked data fields and the messages shown when a text does not fit them.
namespace EditMasks {

enum class MaskKind { Phone, Pager, State, Zip, Email, Date };

QString maskText(MaskKind kind);
// Lines are separated by CR LF.
QString maskMessage(MaskKind kind);
// The date mask and its message follow the default locale's short date.
PictureMask mask(MaskKind kind);

// For a masked field that has no message of its own.
QString standardMaskMessage();

// The address the e-mail message offers as an example.
QString sampleEmail();

} // namespace EditMasks
