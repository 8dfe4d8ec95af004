// The builder's second start: the main menu the GUI editor saved replaced the one made.
function sampleDriverStart()
{
   membersStep("kept: the enter button at " @ MainMenuEnterButton.getPosition() @ " of extent " @
               MainMenuEnterButton.getExtent() @ ", says " @ MainMenuEnterButton.getText());
   quit();
}
