#pragma once

class DialogState;
class RoutePage;

// A dialog that belongs to the page that opened it: once the page has left the stack (a new page
// in its place, or a new stack after a change of session), or has gone, the dialog ends without a
// result, as a dismissal would. Nothing it offers can then be chosen for a screen that is no
// longer there, where the choice would do nothing. Without a page the dialog stays as it is.
void dismissWithPage(DialogState &dialog, RoutePage *page);
