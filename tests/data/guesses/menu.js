// The menu and its search box, built as the page loads.
function initMenu(relPath, searchEnabled, serverSide, searchPage, search) {
  if (searchEnabled) {
    $('#main-menu').append('<li style="float:right"><div id="MSearchBox"><span class="left"><img id="MSearchSelect" src="'+relPath+'search/mag_sel.png" alt=""/><input type="text" id="MSearchField" value="'+search+'" accesskey="S"/></span><span class="right"><a id="MSearchClose" href="javascript:searchBox.CloseResultsWindow()"><img id="MSearchCloseImg" border="0" src="'+relPath+'search/close.png" alt=""/></a></span></div></li>');
  }
}
