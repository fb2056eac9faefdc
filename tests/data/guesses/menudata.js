/*
 @licstart  The following is the entire license notice for the JavaScript code in this file.
 (it's the same one Doxygen writes)
 @licend  The above is the entire license notice for the JavaScript code in this file
*/
var menudata={children:[
{text:"Main&#160;Page",url:"index.html"},
{text:"Files",url:"files.html",children:[
{text:"File&#160;List",url:"files.html"},
{text:"Globals",url:"globals.html",children:[
{text:"All",url:"globals.html",children:[
{text:"a",url:"globals.html#index_a"},
{text:"d",url:"globals_d.html#index_d"},
{text:"z",url:"globals_z.html#index_z"}]},
{text:"Macros",url:"globals_defs.html"}]}]}]}
