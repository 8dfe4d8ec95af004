// Field reads and writes on one object: four million updates of two fields.
function main() {
   %object = new ScriptObject();
   %object.count = 0;
   %object.sum = 0;
   for (%i = 0; %i < 4000000; %i++) {
      %object.count = (%object.count + 1) % 1000;
      %object.sum = (%object.sum + %object.count) % 997;
   }
   %result = %object.sum;
   %object.delete();
   return %result;
}
