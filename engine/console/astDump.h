// A text listing of a syntax tree: one node per line, its children below it indented two
// blanks more, for tests and for looking at what the parser built.
//
// A line is "[role: ]Name details", Name being the class name without its "Node",
// "ExprNode" or "StmtNode". Children with a fixed place (operands of unary, binary and
// conditional nodes, a return value) have no role; the others are named, and every
// member of a child list repeats its role:
//
//     If
//       test: IntBinary ==
//         Var %a
//         Int 1
//       then: FuncCall f
//       then: Return
//       else: Assign $b
//         value: StrConst "x\n"
//
// Calls show their kind: "FuncCall A::f", "FuncCall method f" (the first argument is the
// object), "FuncCall parent Parent::f". Strings are shown escaped, in double quotes, or
// in single quotes when tagged; floats as "%g".
#pragma once

#include "core/vector.h"

struct StmtNode;

// Replaces text with the NUL-terminated listing of every statement of the list.
void dumpSyntaxTree(const StmtNode* list, Vector<char>& text);
