// A GUI-style callback chain: a button's click goes to its panel, then to its window,
// whose command is a function called by name; 1,000,000 clicks.
function BenchButton::onClick(%this, %x) {
   return %this.owner.onChildClick(%this, %x + %this.offset);
}

function BenchPanel::onChildClick(%this, %child, %x) {
   return %this.owner.onChildClick(%this, (%x * 2) % 1009);
}

function BenchWindow::onChildClick(%this, %child, %x) {
   return call(%this.command, %x);
}

function benchWindowCommand(%x) {
   return (%x + 1) % 1009;
}

function main() {
   %window = new ScriptObject() {
      class = "BenchWindow";
      command = "benchWindowCommand";
   };
   %panel = new ScriptObject() {
      class = "BenchPanel";
      owner = %window;
   };
   %button = new ScriptObject() {
      class = "BenchButton";
      owner = %panel;
      offset = 3;
   };
   %x = 0;
   for (%i = 0; %i < 1000000; %i++)
      %x = %button.onClick(%x);
   %button.delete();
   %panel.delete();
   %window.delete();
   return %x;
}
