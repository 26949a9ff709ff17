// The files of a batch run in the page: the program reads its input and
// writes its output with the C library's read and write, and these two
// devices turn those calls into the page's streams.  A read that finds no
// bytes waiting gives the event loop back until the next piece of the file
// has come (the read is one of the calls the build lets wait); a write
// hands its bytes over at once.
//
// Module.vhfBatchFiles(source, sink) makes the two files and returns their
// names: source.next() resolves to the next piece of the input (a
// Uint8Array) or null at its end, and rejects when the input cannot be
// read; sink(bytes) takes a piece of output, and throws when the output
// cannot be written.  Either failure is an input/output error of the
// program's read or write, which the program reports as such.
Module['vhfBatchFiles'] = function (source, sink) {
  var EIO = 29;
  var pending = null;  // the piece being read, and how far
  var at = 0;
  var ended = false;
  var failed = false;  // the input could not be read
  var ops = {
    open: function () {},
    close: function () {},
    read: function (stream, buffer, offset, length) {
      // Taken up again after the wait: the call that resumes must reach
      // handleSleep as the one that waited did, to end the rewinding.
      var resuming = Asyncify.state === Asyncify.State.Rewinding;
      if (resuming || ((pending === null || at === pending.length) && !ended && !failed)) {
        Asyncify.handleSleep(function (wakeUp) {
          source.next().then(function (piece) {
            if (piece === null) ended = true;
            pending = piece;
            at = 0;
            wakeUp(0);
          }, function () {
            failed = true;
            pending = null;
            wakeUp(0);
          });
        });
        // Giving the event loop back: the call is made again, with the
        // piece there, once it has come.
        if (Asyncify.state !== Asyncify.State.Normal) return 0;
      }
      if (failed) throw new FS.ErrnoError(EIO);
      if (pending === null || at === pending.length) return 0;
      var n = Math.min(length, pending.length - at);
      buffer.set(pending.subarray(at, at + n), offset);
      at += n;
      return n;
    },
    write: function (stream, buffer, offset, length) {
      try {
        sink(new Uint8Array(buffer.buffer, buffer.byteOffset + offset, length).slice());
      } catch (e) {
        throw new FS.ErrnoError(EIO);
      }
      return length;
    },
  };
  var input = '/dev/vhf-batch-input';
  var output = '/dev/vhf-batch-output';
  [input, output].forEach(function (name) {
    if (FS.analyzePath(name).exists) FS.unlink(name);
  });
  var inputDevice = FS.makedev(64, 0);
  var outputDevice = FS.makedev(64, 1);
  FS.registerDevice(inputDevice, ops);
  FS.registerDevice(outputDevice, ops);
  FS.mkdev(input, inputDevice);
  FS.mkdev(output, outputDevice);
  return {input: input, output: output};
};
