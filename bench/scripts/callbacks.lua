-- A GUI-style callback chain: a button's click goes to its panel, then to its window,
-- whose command is a function called by name; 1,000,000 clicks.
local BenchButton = {}
BenchButton.__index = BenchButton
local BenchPanel = {}
BenchPanel.__index = BenchPanel
local BenchWindow = {}
BenchWindow.__index = BenchWindow

function BenchButton.onClick(self, x)
   return self.owner:onChildClick(self, x + self.offset)
end

function BenchPanel.onChildClick(self, child, x)
   return self.owner:onChildClick(self, (x * 2) % 1009)
end

function BenchWindow.onChildClick(self, child, x)
   return _G[self.command](x)
end

function benchWindowCommand(x)
   return (x + 1) % 1009
end

function main()
   local window = setmetatable({ command = "benchWindowCommand" }, BenchWindow)
   local panel = setmetatable({ owner = window }, BenchPanel)
   local button = setmetatable({ owner = panel, offset = 3 }, BenchButton)
   local x = 0
   for i = 0, 1000000 - 1 do
      x = button:onClick(x)
   end
   return x
end
