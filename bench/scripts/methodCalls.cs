// Method calls found through a class chain: the method lives on the super class, two
// levels above the object, and calls its parent level once. 2,000,000 calls.
function ScriptObject::offset(%this) {
   return 1;
}

function BenchBase::step(%this, %x) {
   return (%x + Parent::offset(%this)) % 997;
}

function main() {
   %object = new ScriptObject() {
      class = "BenchLeaf";
      superClass = "BenchBase";
   };
   %x = 0;
   for (%i = 0; %i < 2000000; %i++)
      %x = %object.step(%x);
   %object.delete();
   return %x;
}
