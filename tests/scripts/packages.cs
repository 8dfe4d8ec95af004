// Packages: definitions that replace functions while active, "Parent::" to the replaced
// version, stacking, and deactivation newest first.

function pkgsGreet() {
   return "base";
}
function PkgsSpace::where() {
   return "space";
}

package PkgsFirst {
   function pkgsGreet() {
      return "first>" @ Parent::pkgsGreet();
   }
   function PkgsSpace::where() {
      return "first space";
   }
};
package PkgsSecond {
   function pkgsGreet() {
      return "second>" @ Parent::pkgsGreet();
   }
   function pkgsOnlySecond() {
      return "only";
   }
};

check(isPackage(PkgsFirst), "a defined package exists before activation");
check(!isPackage(PkgsNobody), "an unknown name is no package");
checkEqual(pkgsGreet(), "base", "an inactive package changes nothing");

activatePackage(PkgsFirst);
checkEqual(pkgsGreet(), "first>base", "the package version runs and reaches the base");
checkEqual(PkgsSpace::where(), "first space", "every namespace of the package is swapped");

activatePackage(PkgsSecond);
activatePackage(PkgsSecond);
checkEqual(pkgsGreet(), "second>first>base", "packages stack newest first");
checkEqual(pkgsOnlySecond(), "only", "a function only the package defines");

// A definition made while the package is active goes to its layer at once.
package PkgsFirst {
   function pkgsLate() {
      return "late";
   }
};
checkEqual(pkgsLate(), "late", "defined while active, found at once");

deactivatePackage(PkgsFirst);
checkEqual(pkgsGreet(), "base", "deactivating the first takes the second off too");
checkEqual(PkgsSpace::where(), "space", "the namespace is restored");
check(!isFunction(pkgsOnlySecond), "the second package's function has gone");
check(!isFunction(pkgsLate), "the late definition left with its package");

activatePackage(PkgsSecond);
checkEqual(pkgsGreet(), "second>base", "the second alone sits on the base");
deactivatePackage(PkgsSecond);
checkEqual(pkgsGreet(), "base", "and leaves again");

// One call site, resolved before the packages change, follows them afterwards.
function pkgsCallGreet() {
   return pkgsGreet();
}
checkEqual(pkgsCallGreet(), "base", "the call site resolves to the base");
activatePackage(PkgsFirst);
checkEqual(pkgsCallGreet(), "first>base", "the same call site reaches the package version");
deactivatePackage(PkgsFirst);
checkEqual(pkgsCallGreet(), "base", "and the base again once the package is off");

testDone();
