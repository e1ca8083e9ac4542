#pragma once
// A test hook for driving the real app from outside: when the environment variable
// VIREMO_FOCUS_PROBE names a local socket, the app listens there and answers one line per
// command line:
//   "focus"            the objectName of the control holding focus (its nearest named item),
//                      or "none";
//   "focustext"        the first text the focused control shows (a button's label), or "none";
//   "focusitem"        the class and nearest name of the raw item holding focus, or "none";
//   "page"             the objectName of the navigator's top page;
//   "rect <name>"      the scene rectangle "x y w h" of the first shown item with that name
//                      (a pop-up answers to its own name);
//   "count <name>"     how many shown items have that name (two stacked copies of a dialog: 2);
//   "shows <text>"     the scene rectangle of the first item a person can see (shown, not
//                      transparent, inside the window) whose text contains <text>, or "none";
//   "cut <text>"       whether the first such text item is drawn cut short (elided): "yes",
//                      "no", or "none";
//   "field <name>"     for the first shown text field with that name:
//                      "<box>;<text area>;<line>;<text>": the field's scene rectangle, the part
//                      of it inside its padding, the scene rectangle of its text line (from the
//                      first character to the last, as high as the line is drawn) and the text
//                      typed into it; "none" when there is no such field;
//   "grab <file>"      saves a picture of the window to the file, then "ok".
// Without the variable nothing listens; normal runs never have it.
class QQuickWindow;

namespace FocusProbe {

void startIfAsked(QQuickWindow *window);

} // namespace FocusProbe
