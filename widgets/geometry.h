// One axis of a Form child's placement: so many pixels or percent, from an
// edge of a reference widget; its text form and the converters between them.
#pragma once

#include <X11/Intrinsic.h>

struct ZaGeometryRec {
  int value;           // pixels, or percent when relative
  int request_type;    // 0 absolute, 1 relative
  Widget reference;    // nullptr: the parent; ZaREFERENCE_LAST: the sibling before
  int reference_edge;  // 0 none, then the ZaEDGE_* values
};

constexpr int ZaGEOMETRY_UNSET = 0x7fff;
constexpr int ZaGEOMETRY_PREFERRED = 0x3ffffff6;  // the child's own preferred size
#define ZaREFERENCE_LAST (reinterpret_cast<Widget>(1))
enum { ZaEDGE_NONE, ZaEDGE_LEFT, ZaEDGE_RIGHT, ZaEDGE_TOP, ZaEDGE_BOTTOM, ZaEDGE_WIDTH, ZaEDGE_HEIGHT };

#define ZaRRequestType "ZaRequestType"
#define ZaRReference "ZaReference"
#define ZaRReferenceEdge "ZaReferenceEdge"
#define ZaRGeometryRec "ZaGeometryRec"

void ZaGeomInitialize();
Boolean ZaCvtStringToString(Display*, XrmValue*, Cardinal*, XrmValue*, XrmValue*, XtPointer*);
Boolean ZaCvtStringToRequestType(Display*, XrmValue*, Cardinal*, XrmValue*, XrmValue*, XtPointer*);
Boolean ZaCvtStringToReference(Display*, XrmValue*, Cardinal*, XrmValue*, XrmValue*, XtPointer*);
Boolean ZaCvtReferenceToWidget(Display*, XrmValue*, Cardinal*, XrmValue*, XrmValue*, XtPointer*);
Boolean ZaCvtStringToReferenceEdge(Display*, XrmValue*, Cardinal*, XrmValue*, XrmValue*, XtPointer*);
Boolean ZaCvtStringToZaGeometry(Display*, XrmValue*, Cardinal*, XrmValue*, XrmValue*, XtPointer*);
Boolean ZaCvtZaGeometryToString(Display*, XrmValue*, Cardinal*, XrmValue*, XrmValue*, XtPointer*);

// The widget a reference designates for this child; a sibling being
// destroyed is replaced by the fallback (0 the parent, 1 the one before).
Widget ZaResolveReference(Widget w, Widget reference, int* replaced, int fallback);
ZaGeometryRec* ZaGeometryUnset(ZaGeometryRec* rec);
Boolean ZaGeometryIsUnset(const ZaGeometryRec* rec);
ZaGeometryRec* ZaGeometryMakeUnsetRecord();
// On failure the record keeps what the caller put in it (the axis default).
ZaGeometryRec* ZaGeometryFromString(Widget w, const char* text, ZaGeometryRec* rec);
// nullptr for an unset record and the preferred-size marker; the text lives
// until the next call.
const char* ZaStringFromGeometry(const ZaGeometryRec* rec);
