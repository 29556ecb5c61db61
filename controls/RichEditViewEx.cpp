/*
 * An empty QTextEdit subclass; construction and destruction only.
 */
#include "controls/RichEditViewEx.h"

CRichEditViewEx::CRichEditViewEx(QWidget* parent) : QTextEdit(parent) {}

CRichEditViewEx::~CRichEditViewEx() = default;
