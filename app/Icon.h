#pragma once

#include <QIcon>

namespace app {

QIcon ApplicationIcon();

}  // namespace app
