// The script parser: reads the tokens of a scanner's text and builds its syntax tree
// (console/ast.h) by recursive descent.
//
// Binary operators, lowest first, all left-associative: "||"; "&&"; "|"; "^"; "&";
// "==" "!="; "<" ">" ">=" "<="; "@" "NL" "TAB" "SPC" "$=" "!$="; "<<" ">>"; "+" "-";
// "*" "/" "%". Below them all the conditional "? :", also left-associative; above them
// the prefix "-" "!" "~" "*", and above those "." and "[ ]". An assignment takes
// everything to its right.
#pragma once

#include "platform/types.h"

class ChunkAllocator;
class ScriptScanner;
struct StmtNode;

// Constructs nested deeper than this (parentheses, blocks, prefix operators, objects,
// assignments) are refused as a syntax error rather than exhausting the stack. Chains of
// "else if" and the cases of a switch cost no depth.
constexpr U32 MaxNestingDepth = 350;

// Parses the text given to the scanner's setScanInput. *statements receives the top-level
// statements and function declarations in source order, each added as soon as it is
// complete: after a syntax error, which is reported and returns false, the list still
// holds the declarations before it. The nodes live in arena.
bool parseScript(ScriptScanner& scanner, ChunkAllocator& arena, StmtNode** statements);
