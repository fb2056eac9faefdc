a// can't: "a.html" </script> here ends nothing in a file
var r = /['"\/]+/g, u = 'http://site.test/dir/b.gif', t = `${'c.html'} it's`;
document.write("<script src='d.js'></script>"); go('e.html' + x, "f.png"); s = 'open
