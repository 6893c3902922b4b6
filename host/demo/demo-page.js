// The demo page: gathers the sample folder, converts its photos to "Max. 640x480", has the
// files checked and uploads them to the service, writing a screenshot of the control at each
// stage. Reads UPLOAD_DEMO_FILES (the sample folder) and UPLOAD_DEMO_SHOTS (where the pictures
// go) from the environment; prints one line per stage and "Refresh=error|message" at the end.
var files = host.env('UPLOAD_DEMO_FILES');
var shots = host.env('UPLOAD_DEMO_SHOTS');
if (!files || !shots) {
  host.print('demo: UPLOAD_DEMO_FILES and UPLOAD_DEMO_SHOTS must name folders');
  host.exit(2);
}

var refresh = null;
host.on('Refresh', function (error, message) { refresh = [error, message]; });

function visible(tree, className) {
  return tree.split('\n').some(function (line) {
    return line.indexOf('"class":"' + className + '"') >= 0 && line.indexOf('"visible":true') >= 0;
  });
}

// The percent the progress box's last strip shows ("40 % von 10,0 MB"), -1 when none.
function filePercent(tree) {
  var percent = -1;
  tree.split('\n').forEach(function (line) {
    var match = /"text":"(\d+) % von [^"]*".*"visible":true/.exec(line);
    if (match) percent = Number(match[1]);
  });
  return percent;
}

function shot(name, what) {
  var file = shots + '/' + name;
  if (host.screenshot(file)) host.print('demo: ' + what + ': ' + file);
}

upload.ConversionSizeType = 2;  // "Max. 640x480"
upload.RecursiveUpload = 1;
upload.Add(files);
host.wait(300);
shot('1-gesammelt.png', 'files gathered (' + upload.ConversionSize + ')');

var converting = false, uploading = false;
var timer = host.every(10, function () {
  var tree = host.tree();
  if (!converting && visible(tree, 'CConverterBox')) {
    if (/"text":"Konvertiere [^"]*\(\d+ von/.test(tree)) {
      converting = true;
      shot('2-konvertieren.png', 'converting');
    }
  }
  if (!uploading && visible(tree, 'CProgressorBox')) {
    var percent = filePercent(tree);
    if (percent >= 10 && percent <= 95) {
      uploading = true;
      shot('3-hochladen.png', 'uploading (' + percent + ' %)');
    }
  }
});
upload.Upload();
host.stop(timer);
host.wait(300);
shot('4-fertig.png', 'done');
if (refresh === null) {
  host.print('demo: the upload did not report back');
  host.exit(1);
}
host.print('SID=' + upload.SID);
host.print('Refresh=' + refresh[0] + '|' + refresh[1]);
host.print('PropRefresh=' + upload.PropRefresh);
host.exit(refresh[0] === 0 ? 0 : 1);
