#pragma once

// Marks a text that several classes translate, each in its own context: the contexts in parentheses, then the
// text. The translation check reads the contexts from the marker.
#define QV_TRANSLATE_NOOP_IN(contexts, text) text
