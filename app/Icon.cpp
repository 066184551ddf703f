// The application icon: 32 x 32 pixels, 16-colour palette, our own picture
// (a table page with a header band), embedded in the executable.
#include "app/Icon.h"

#include <QPixmap>

namespace app {
namespace {

// clang-format off
const char* const kIconXpm[] = {
"32 32 10 1",
". c None",
"G c #808080",
"b c #000080",
"c c #C0C0C0",
"g c #808080",
"k c #000000",
"m c #008080",
"r c #800000",
"w c #FFFFFF",
"y c #FFFF00",
"................................",
"................................",
"...kkkkkkkkkkkkkkkkkkkkkkkkkk...",
"...kbbbbbbbbbbbbbbbbbbbbbbbbk...",
"...kbbbbbbbbbbbbbbbbbbbbbbbbkG..",
"...kbbyyyyyyybbbbbbbbbbbbbbbkG..",
"...kbbyyyyyyybbbbbbbbbbbbbbbkG..",
"...kbbbbbbbbbbbbbbbbbbbbbbbbkG..",
"...kbbbbbbbbbbbbbbbbbbbbbbbbkG..",
"...kwwwwwwwgwwwwwwwgwwwwwwwwkG..",
"...kwwwwwwwgwwwwwwwgwwwwwwwwkG..",
"...kwwwwwwwgwwwwwwwgwwwwwwwwkG..",
"...kggggggggggggggggggggggggkG..",
"...kwrrrrrrgcccccccgcccccccwkG..",
"...kwrrrrrrgcccccccgcccccccwkG..",
"...kwrrrrrrgcccccccgcccccccwkG..",
"...kwrrrrrrgcccccccgcccccccwkG..",
"...kggggggggggggggggggggggggkG..",
"...kwrrrrrrgcccccccgcccccccwkG..",
"...kwrrrrrrgcccccccgcccccccwkG..",
"...kwrrrrrrgcccccccgcccccccwkG..",
"...kwrrrrrrgcccccccgcccccccwkG..",
"...kggggggggggggggggggggggggkG..",
"...kwmmmmmmgcccccccgcccccccwkG..",
"...kwmmmmmmgcccccccgcccccccwkG..",
"...kwmmmmmmgcccccccgcccccccwkG..",
"...kwmmmmmmgcccccccgcccccccwkG..",
"...kwmmmmmmgcccccccgcccccccwkG..",
"...kwwwwwwwgwwwwwwwgwwwwwwwwkG..",
"...kkkkkkkkkkkkkkkkkkkkkkkkkkG..",
".....GGGGGGGGGGGGGGGGGGGGGGGGG..",
"................................"
};
// clang-format on

}  // namespace

// The first string of the array is the XPM header: width 32, height 32, 10 colours, 1 character
// per pixel. Ten colour lines must follow it, then 32 rows of 32 characters, so adding a colour
// means raising that count too. "." is transparent, which leaves the margin around the page
// see-through. QPixmap needs a live QGuiApplication; the Application constructor meets this by
// creating its Qt object in the initialiser list, before it asks for the icon.
QIcon ApplicationIcon() { return QIcon(QPixmap(kIconXpm)); }

}  // namespace app
